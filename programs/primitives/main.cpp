// primitives: random pixels, lines and circles in mode 13h, drawn through the video
// module. Every pixel goes through putPixel and every clear through clearScreen, so the
// address of a pixel is worked out in one place.
//
// Keys: the first key ends the pixel phase, the second the line phase, the third the
// circle phase and the program. Screen: random coloured pixels filling the black screen,
// then random lines, then random circles flattened against the screen edges.

#include <cstdint>

#include "platform/Keyboard.hpp"
#include "platform/Program.hpp"
#include "platform/Random.hpp"
#include "programs/primitives/PrimitiveDrawing.hpp"
#include "video/Video.hpp"

int demoMain(int, char*[]) {
  flushKeys();
  setVideoMode(0x13);

  // Each value is drawn by itself, in this order, before it is used.
  while (!keyPending()) {
    int16_t colour = int16_t(randomNumber() % 256);
    int16_t y = int16_t(randomNumber() % 200);
    int16_t x = int16_t(randomNumber() % 320);
    putPixel(x, y, colour);
  }
  flushKeys();
  clearScreen(0);

  while (!keyPending()) {
    int16_t colour = int16_t(randomNumber() % 256);
    int16_t y2 = int16_t(randomNumber() % 200);
    int16_t x2 = int16_t(randomNumber() % 320);
    int16_t y1 = int16_t(randomNumber() % 200);
    int16_t x1 = int16_t(randomNumber() % 320);
    primitives::drawLine(x1, y1, x2, y2, colour);
  }
  flushKeys();
  clearScreen(0);

  while (!keyPending()) {
    int16_t colour = int16_t(randomNumber() % 256);
    int16_t radius = int16_t(randomNumber() % 100);
    int16_t cy = int16_t(randomNumber() % 200);
    int16_t cx = int16_t(randomNumber() % 320);
    primitives::drawCircle(cx, cy, radius, colour);
  }
  flushKeys();
  setVideoMode(0x03);
  return 0;
}
