/*
 * Copies what the machine's display shows, compares a copy with the machine, and scales a copy to
 * palette indices. The mode decides which half of a RecordedScreen counts: the pixels in
 * graphicsMode, the text otherwise. capture fills just that half, so shows and drawIndexed use the
 * same one and ignore the other, which may hold an older screen.
 */
#include "hosts/recording/RecordedScreen.hpp"

#include <algorithm>

#include "hosts/common/ScreenImage.hpp"

namespace pc {

namespace {

bool sameText(const TextScreen& a, const TextScreen& b) {
  for (int row = 0; row < TextScreen::rows; ++row) {
    for (int column = 0; column < TextScreen::columns; ++column) {
      if (!(a.cell(column, row) == b.cell(column, row))) return false;
    }
  }
  return true;
}

}  // namespace

void capture(const Machine& machine, RecordedScreen& screen) {
  const Vga& vga = machine.vga;
  screen.mode = vga.mode;
  if (vga.mode == graphicsMode) {
    std::copy_n(vga.videoWindow.begin(), screenBytes, screen.pixels.begin());
  } else {
    screen.text = vga.textScreen;
  }
  screen.dac = vga.dac.entries();
}

bool shows(const Machine& machine, const RecordedScreen& screen) {
  const Vga& vga = machine.vga;
  // A palette change alone alters the picture, so equal pixels are not enough.
  if (vga.mode != screen.mode || vga.dac.entries() != screen.dac) return false;
  if (vga.mode == graphicsMode) {
    return std::equal(screen.pixels.begin(), screen.pixels.end(), vga.videoWindow.begin());
  }
  return sameText(vga.textScreen, screen.text);
}

void drawIndexed(const RecordedScreen& screen, int width, int height, IndexedImage& image) {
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
  // The division rounds down: at width 640 from 320 source columns, x = 3 reads column 1.
  for (int x = 0; x < width; ++x) sourceColumn[x] = int(int64_t(x) * sourceWidth / width);
  for (int y = 0; y < height; ++y) {
    const uint8_t* sourceRow = source + size_t(int64_t(y) * sourceHeight / height) * sourceWidth;
    uint8_t* target = &image.pixels[size_t(y) * width];
    // Target rows that fall on the same source row are copied from the one above: at height 400
    // from 200, y = 1 gives row 0, as y = 0 does.
    if (y > 0 && int64_t(y) * sourceHeight / height == int64_t(y - 1) * sourceHeight / height) {
      std::copy_n(target - width, width, target);
      continue;
    }
    for (int x = 0; x < width; ++x) target[x] = sourceRow[sourceColumn[x]];
  }
}

}  // namespace pc
