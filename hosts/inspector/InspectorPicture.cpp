/*
 * Paints an Inspection into a fixed-size image, with every mark, glyph and line going through one
 * clipped rectangle fill. The background is laid first, then the DAC grid, the one-shot strip and
 * the text lines, each at the place InspectorLayout gives it.
 */
#include "hosts/inspector/InspectorPicture.hpp"

#include <algorithm>

#include "hosts/inspector/InspectorText.hpp"
#include "machine/Font.hpp"

namespace pc {

namespace {

using Layout = InspectorLayout;

// Clips to the image on all four sides, so callers may pass rectangles that stick out; a width or
// height of zero paints nothing.
void fill(ScreenImage& image, int x, int y, int width, int height, Rgb32 colour) {
  for (int row = std::max(y, 0); row < std::min(y + height, image.height); ++row) {
    for (int column = std::max(x, 0); column < std::min(x + width, image.width); ++column) {
      image.pixels[size_t(row) * size_t(image.width) + size_t(column)] = colour;
    }
  }
}

void frame(ScreenImage& image, int x, int y, int size, Rgb32 colour) {
  fill(image, x, y, size, 1, colour);
  fill(image, x, y + size - 1, size, 1, colour);
  fill(image, x, y, 1, size, colour);
  fill(image, x + size - 1, y, 1, size, colour);
}

// Bit 0x80 of a glyph row is its leftmost pixel. Only set bits are painted, so the background
// shows through, and 48 characters of 8 pixels fill the 384 pixel width.
void write(ScreenImage& image, int x, int y, const std::string& text) {
  for (char character : text) {
    const Glyph& shape = glyph(uint8_t(character));
    for (int row = 0; row < 8; ++row) {
      for (int column = 0; column < 8; ++column) {
        if ((shape[size_t(row)] & (0x80 >> column)) != 0) fill(image, x + column, y + row, 1, 1, inspectorText);
      }
    }
    x += 8;
  }
}

void drawDac(const Inspection& seen, ScreenImage& image) {
  for (int entry = 0; entry < 256; ++entry) {
    int x = Layout::dacLeft + (entry % 16) * Layout::dacCell;
    int y = (entry / 16) * Layout::dacCell;
    // One pixel is left free on each side for a frame: a 16 pixel cell holds 14 pixels of colour.
    // The pointer's frame is drawn last and covers the changed mark.
    fill(image, x + 1, y + 1, Layout::dacCell - 2, Layout::dacCell - 2, colourOf(seen.dac[size_t(entry)]));
    if (seen.dacChanged[size_t(entry)]) frame(image, x, y, Layout::dacCell, inspectorChangedMark);
    if (seen.pixel && seen.pixel->value == entry) frame(image, x, y, Layout::dacCell, inspectorPointerMark);
  }
}

void drawStrip(const Inspection& seen, ScreenImage& image) {
  static const char* const labels[] = {"A X", "A Y", "B X", "B Y"};
  // The reads along the strip: to where they stand now, or to the longest one-shot.
  uint64_t span = std::max<uint64_t>(seen.readsSinceFiring, 1);
  // An axis without a stick is left out of the scale, since its marker value would squeeze the
  // real one-shots together. Starting at 1 or more keeps the division below from dividing by zero.
  for (uint64_t reads : seen.oneShots) {
    if (reads != GamePort::runsForever) span = std::max(span, reads);
  }
  int length = Layout::width - Layout::stripLabel - 4;
  // Scales reads to pixels, holding them to the span. The length is 384 - 32 - 4 = 348, so with a
  // span of 200, 50 reads land at 50 * 348 / 200 = 87.
  auto along = [&](uint64_t reads) { return int(std::min<uint64_t>(reads, span) * uint64_t(length) / span); };
  for (int axis = 0; axis < 4; ++axis) {
    int top = Layout::stripTop + axis * Layout::stripRow;
    write(image, 0, top + 2, labels[axis]);
    int left = Layout::stripLabel;
    uint64_t oneShot = seen.oneShots[size_t(axis)];
    int high = oneShot == GamePort::runsForever ? length : along(oneShot);
    fill(image, left, top + 2, high, 1, inspectorText);                    // the bit at 1
    fill(image, left + high, top + Layout::stripRow - 3, length - high, 1, inspectorText);  // at 0
    // The falling edge is drawn only if the bit falls before the right end; without a stick the
    // line stays high throughout.
    if (high < length) fill(image, left + high, top + 2, 1, Layout::stripRow - 4, inspectorText);
    fill(image, left + along(seen.readsSinceFiring), top, 1, Layout::stripRow, inspectorPointerMark);
  }
}

}  // namespace

void drawInspection(const Inspection& seen, ScreenImage& image) {
  image.width = Layout::width;
  image.height = Layout::height;
  image.pixels.assign(size_t(Layout::width) * size_t(Layout::height), inspectorBackground);
  drawDac(seen, image);
  drawStrip(seen, image);
  std::vector<std::string> lines = inspectorLines(seen);
  for (size_t line = 0; line < lines.size() && line < size_t(Layout::lines); ++line) {
    write(image, 0, Layout::linesTop + int(line) * Layout::lineHeight, lines[line]);
  }
}

}  // namespace pc
