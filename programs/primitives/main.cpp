// primitives: random pixels, lines and circles in mode 13h, drawn through the video
// module. Every pixel goes through putPixel and every clear through clearScreen, so the
// address of a pixel is worked out in one place.
//
// Keys: the first key ends the pixel phase, the second the line phase, the third the
// circle phase and the program. Screen: random coloured pixels filling the black screen,
// then random lines, then random circles flattened against the screen edges.

#include "platform/Keyboard.hpp"
#include "platform/Program.hpp"
#include "programs/primitives/PrimitivePhases.hpp"
#include "video/Video.hpp"

int demoMain(int, char*[]) {
  flushKeys();
  setVideoMode(0x13);
  primitives::pixelPhase();
  flushKeys();
  clearScreen(0);
  primitives::linePhase();
  flushKeys();
  clearScreen(0);
  primitives::circlePhase();
  flushKeys();
  setVideoMode(0x03);
  return 0;
}
