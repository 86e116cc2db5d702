// primdirect: random pixels, lines and circles in mode 13h, written straight into video
// memory. Every store is made in line at segment A000h, offset y * 320 + x, by the code
// that computes it; the screen is cleared with one far memory fill of its 64000 bytes.
//
// Keys: the first key ends the pixel phase, the second the line phase, the third the
// circle phase and the program. Screen: random coloured pixels filling the black screen,
// then random lines, then random circles flattened against the screen edges.

#include <cstdint>

#include "platform/FarPointer.hpp"
#include "platform/Keyboard.hpp"
#include "platform/Memory.hpp"
#include "platform/Program.hpp"
#include "platform/Random.hpp"
#include "programs/primdirect/DirectDrawing.hpp"
#include "video/Video.hpp"

namespace {

void clearToBlack() { farMemoryFill(farPointer(videoSegment, 0), 0, 64000); }

}  // namespace

int demoMain(int, char*[]) {
  flushKeys();
  setVideoMode(0x13);
  const FarPointer screen = farPointer(videoSegment, 0);

  // Each value is drawn by itself, in this order, before it is used.
  while (!keyPending()) {
    int16_t y = int16_t(randomNumber() % 200);
    int16_t x = int16_t(randomNumber() % 320);
    uint8_t colour = uint8_t(randomNumber() % 256);
    screen[uint16_t(y * 320 + x)] = colour;
  }
  flushKeys();
  clearToBlack();

  while (!keyPending()) {
    int16_t colour = int16_t(randomNumber() % 256);
    int16_t y2 = int16_t(randomNumber() % 200);
    int16_t x2 = int16_t(randomNumber() % 320);
    int16_t y1 = int16_t(randomNumber() % 200);
    int16_t x1 = int16_t(randomNumber() % 320);
    primdirect::drawLine(x1, y1, x2, y2, colour);
  }
  flushKeys();
  clearToBlack();

  while (!keyPending()) {
    int16_t colour = int16_t(randomNumber() % 256);
    int16_t radius = int16_t(randomNumber() % 100);
    int16_t cy = int16_t(randomNumber() % 200);
    int16_t cx = int16_t(randomNumber() % 320);
    primdirect::drawCircle(cx, cy, radius, colour);
  }
  flushKeys();
  setVideoMode(0x03);
  return 0;
}
