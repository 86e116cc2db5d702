/*
 * Turns the machine's video memory into 32-bit pixels. Both modes go through palette indices,
 * which a table built from the DAC for each picture then maps to colours; text is first drawn as
 * indices by drawTextIndices, which needs no DAC and so also serves callers that want indices
 * alone. The result can then be enlarged to the monitor's shape.
 */
#include "hosts/common/ScreenImage.hpp"

#include <array>
#include <numeric>

#include "machine/Font.hpp"

namespace pc {

Rgb32 colourOf(const DacEntry& entry) {
  // The top byte is set to 0xFF, so every colour is opaque.
  return 0xFF000000u | uint32_t(widenDacComponent(entry.red)) << 16 | uint32_t(widenDacComponent(entry.green)) << 8 |
         widenDacComponent(entry.blue);
}

namespace {

std::array<Rgb32, 256> colourTable(const Dac& dac) {
  std::array<Rgb32, 256> table;
  for (int i = 0; i < 256; ++i) table[i] = colourOf(dac.entries()[i]);
  return table;
}

void renderGraphics(const Vga& vga, ScreenImage& image) {
  const std::array<Rgb32, 256> colours = colourTable(vga.dac);
  const uint8_t* source = vga.videoWindow.data();
  Rgb32* target = image.pixels.data();
  for (int i = 0; i < screenBytes; ++i) target[i] = colours[source[i]];
}

void renderText(const Vga& vga, ScreenImage& image) {
  const std::array<Rgb32, 256> colours = colourTable(vga.dac);
  std::vector<uint8_t> indices(image.pixels.size());
  drawTextIndices(vga.textScreen, indices.data(), image.width);
  for (size_t i = 0; i < indices.size(); ++i) image.pixels[i] = colours[indices[i]];
}

}  // namespace

void drawTextIndices(const TextScreen& screen, uint8_t* target, int pitch) {
  for (int row = 0; row < TextScreen::rows; ++row) {
    for (int column = 0; column < TextScreen::columns; ++column) {
      const TextCell& cell = screen.cell(column, row);
      uint8_t foreground = cell.attribute & 0x0F;
      // Bit 7 is masked off and has no effect here: attribute 0x9F draws colour 15 on 1.
      uint8_t background = (cell.attribute >> 4) & 0x07;
      const Glyph& shape = glyph(cell.character);
      for (int y = 0; y < 8; ++y) {
        uint8_t* line = target + size_t(row * 8 + y) * pitch + column * 8;
        // The glyph's highest bit is its leftmost pixel.
        for (int x = 0; x < 8; ++x) line[x] = (shape[y] & (0x80 >> x)) ? foreground : background;
      }
    }
  }
}

void renderScreen(const Machine& machine, ScreenImage& image) {
  bool graphics = machine.vga.mode == graphicsMode;
  image.width = graphics ? screenWidth : TextScreen::columns * 8;
  image.height = graphics ? screenHeight : TextScreen::rows * 8;
  // Sized before drawing, because both renderers write by index and renderText takes its count of
  // indices from it.
  image.pixels.resize(size_t(image.width) * image.height);
  if (graphics) {
    renderGraphics(machine.vga, image);
  } else {
    renderText(machine.vga, image);
  }
}

ScreenImage aspectCorrectImage(const ScreenImage& image) {
  // Widen by a and heighten by b so that width * a : height * b is 4 : 3, in the
  // smallest whole numbers: a : b = 4 * height : 3 * width.
  int wide = 4 * image.height;
  // For 320x200, wide is 800 and tall 960; their common divisor 160 leaves 5 across and 6 down.
  int tall = 3 * image.width;
  int common = std::gcd(wide, tall);
  // An image with no width and no height has a divisor of 0; factors of 1 avoid dividing by it and
  // give an empty result.
  int across = common > 0 ? wide / common : 1;
  int down = common > 0 ? tall / common : 1;
  ScreenImage scaled;
  scaled.width = image.width * across;
  scaled.height = image.height * down;
  scaled.pixels.resize(size_t(scaled.width) * scaled.height);
  for (int y = 0; y < scaled.height; ++y) {
    const Rgb32* source = &image.pixels[size_t(y / down) * image.width];
    Rgb32* target = &scaled.pixels[size_t(y) * scaled.width];
    for (int x = 0; x < scaled.width; ++x) target[x] = source[x / across];
  }
  return scaled;
}

}  // namespace pc
