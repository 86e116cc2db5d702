#pragma once
// A recorded screen drawn in palette indices, at the size of the recording.

#include <cstdint>
#include <vector>

#include "hosts/common/ScreenCopy.hpp"

namespace pc {

// A screen drawn in palette indices: mode 13h as its 320x200 pixels, text mode as the
// 640x200 rendered text screen.
struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // row after row
};

// Draws the screen at width x height, each target pixel the source pixel under its top
// left corner (nearest neighbour, as the window scales).
void drawIndexed(const ScreenCopy& screen, int width, int height, IndexedImage& image);

}  // namespace pc
