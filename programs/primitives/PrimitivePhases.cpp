/*
 * Runs random pixels, lines and circles through the drawing routines until a key is pending. The
 * key is left for the caller to flush, or the next phase would end at once.
 */
#include "programs/primitives/PrimitivePhases.hpp"

#include <cstdint>

#include "platform/Keyboard.hpp"
#include "platform/Random.hpp"
#include "programs/primitives/PrimitiveDrawing.hpp"
#include "video/Video.hpp"

namespace primitives {

void pixelPhase() {
  while (!keyPending()) {
    int16_t colour = int16_t(randomNumber() % 256);
    int16_t y = int16_t(randomNumber() % 200);
    int16_t x = int16_t(randomNumber() % 320);
    // The remainders above keep the pixel on the screen, as putPixel does not test it.
    putPixel(x, y, colour);
  }
}

void linePhase() {
  while (!keyPending()) {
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
    // A radius of up to 99 can reach over an edge; drawCircle clamps those points.
    int16_t radius = int16_t(randomNumber() % 100);
    int16_t cy = int16_t(randomNumber() % 200);
    int16_t cx = int16_t(randomNumber() % 320);
    drawCircle(cx, cy, radius, colour);
  }
}

}  // namespace primitives
