#pragma once
// One moment of the machine's screen as a recording keeps it: the mode, the shown part
// of the video window, the text screen and the DAC. It is copied on the demo's thread
// (a few tens of kilobytes, no drawing) and drawn later on the encoder's.

#include <array>
#include <cstdint>
#include <vector>

#include "machine/Machine.hpp"

namespace pc {

struct RecordedScreen {
  uint8_t mode = textMode;
  std::array<uint8_t, screenBytes> pixels{};  // mode 13h
  TextScreen text;                            // text mode
  DacTable dac{};
};

void capture(const Machine& machine, RecordedScreen& screen);

// Whether the machine shows what the screen holds: the same mode, the same DAC and the
// same pixels (mode 13h) or text cells (text mode).
bool shows(const Machine& machine, const RecordedScreen& screen);

// A screen drawn in palette indices: mode 13h as its 320x200 pixels, text mode as the
// 640x200 rendered text screen.
struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // row after row
};

// Draws the screen at width x height, each target pixel the source pixel under its top
// left corner (nearest neighbour, as the window scales).
void drawIndexed(const RecordedScreen& screen, int width, int height, IndexedImage& image);

}  // namespace pc
