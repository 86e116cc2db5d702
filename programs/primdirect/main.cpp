// primdirect: random pixels, lines and circles in mode 13h, written straight into video
// memory. Every store is made in line at segment A000h, offset y * 320 + x, by the code
// that computes it; the screen is cleared with one far memory fill of its 64000 bytes.
//
// Keys: the first key ends the pixel phase, the second the line phase, the third the
// circle phase and the program. Screen: random coloured pixels filling the black screen,
// then random lines, then random circles flattened against the screen edges.

#include "platform/FarPointer.hpp"
#include "platform/Keyboard.hpp"
#include "platform/Memory.hpp"
#include "platform/Program.hpp"
#include "programs/primdirect/DirectPhases.hpp"
#include "video/Video.hpp"

namespace {

void clearToBlack() { farMemoryFill(farPointer(videoSegment, 0), 0, 64000); }

}  // namespace

int demoMain(int, char*[]) {
  flushKeys();
  setVideoMode(0x13);
  primdirect::pixelPhase();
  flushKeys();
  clearToBlack();
  primdirect::linePhase();
  flushKeys();
  clearToBlack();
  primdirect::circlePhase();
  flushKeys();
  setVideoMode(0x03);
  return 0;
}
