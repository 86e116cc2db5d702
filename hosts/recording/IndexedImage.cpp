/*
 * Scales a screen to the recording's size by picking source pixels, never blending them, since
 * palette indices cannot be averaged. Any mode but graphicsMode is first rendered as text into a
 * temporary buffer, which then serves as the source.
 */
#include "hosts/recording/IndexedImage.hpp"

#include <algorithm>

#include "hosts/common/ScreenImage.hpp"

namespace pc {

void drawIndexed(const ScreenCopy& screen, int width, int height, IndexedImage& image) {
  bool graphics = screen.mode == graphicsMode;
  int sourceWidth = graphics ? screenWidth : TextScreen::columns * 8;
  int sourceHeight = graphics ? screenHeight : TextScreen::rows * 8;
  std::vector<uint8_t> textPixels;
  const uint8_t* source = screen.pixels.data();
  if (!graphics) {
    textPixels.resize(size_t(sourceWidth) * sourceHeight);
    drawTextIndices(screen.text, textPixels.data(), sourceWidth);
    source = textPixels.data();
  }
  image.width = width;
  image.height = height;
  image.pixels.resize(size_t(width) * height);
  std::vector<int> sourceColumn(static_cast<size_t>(width));
  // Rounds down: 320 columns drawn 640 wide put source column 2 under targets 4 and 5.
  for (int x = 0; x < width; ++x) sourceColumn[x] = int(int64_t(x) * sourceWidth / width);
  for (int y = 0; y < height; ++y) {
    const uint8_t* sourceRow = source + size_t(int64_t(y) * sourceHeight / height) * sourceWidth;
    uint8_t* target = &image.pixels[size_t(y) * width];
    // A row that falls on the same source row as the one above copies it, already scaled.
    if (y > 0 && int64_t(y) * sourceHeight / height == int64_t(y - 1) * sourceHeight / height) {
      std::copy_n(target - width, width, target);
      continue;
    }
    for (int x = 0; x < width; ++x) target[x] = sourceRow[sourceColumn[x]];
  }
}

}  // namespace pc
