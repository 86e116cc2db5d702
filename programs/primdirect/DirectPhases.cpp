/*
 * Fills the screen with random shapes, one per pass. The loops only ask whether a key is pending
 * and do not take it, so the caller has to flush it before the next phase, which would otherwise
 * end at once.
 */
#include "programs/primdirect/DirectPhases.hpp"

#include <cstdint>

#include "platform/FarPointer.hpp"
#include "platform/Keyboard.hpp"
#include "platform/Random.hpp"
#include "programs/primdirect/DirectDrawing.hpp"

namespace primdirect {

void pixelPhase() {
  const FarPointer screen = farPointer(videoSegment, 0);
  while (!keyPending()) {
    int16_t y = int16_t(randomNumber() % 200);
    int16_t x = int16_t(randomNumber() % 320);
    uint8_t colour = uint8_t(randomNumber() % 256);
    // The largest offset, 199 * 320 + 319 = 63999, fits 16 bits.
    screen[uint16_t(y * 320 + x)] = colour;
  }
}

void linePhase() {
  while (!keyPending()) {
    // Separate statements fix the order of the random draws; among the arguments of one call it
    // would be unspecified.
    int16_t colour = int16_t(randomNumber() % 256);
    int16_t y2 = int16_t(randomNumber() % 200);
    int16_t x2 = int16_t(randomNumber() % 320);
    int16_t y1 = int16_t(randomNumber() % 200);
    int16_t x1 = int16_t(randomNumber() % 320);
    drawLine(x1, y1, x2, y2, colour);
  }
}

void circlePhase() {
  while (!keyPending()) {
    int16_t colour = int16_t(randomNumber() % 256);
    int16_t radius = int16_t(randomNumber() % 100);
    int16_t cy = int16_t(randomNumber() % 200);
    int16_t cx = int16_t(randomNumber() % 320);
    drawCircle(cx, cy, radius, colour);
  }
}

}  // namespace primdirect
