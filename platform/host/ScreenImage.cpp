/*
 * Turns the emulated VGA's screen into 32-bit pixels. Both modes work on palette indices, read
 * straight from the video window or drawn from text cells with the font, and a table made from the
 * DAC turns each index into a colour. renderScreen sizes the image first, since the renderers
 * write into it without resizing.
 */
#include "host/ScreenImage.hpp"

#include <array>

#include "machine/Font.hpp"

namespace pc {

Rgb32 colourOf(const DacEntry& entry) {
  return 0xFF000000u | uint32_t(widenDacComponent(entry.red)) << 16 |
         uint32_t(widenDacComponent(entry.green)) << 8 | widenDacComponent(entry.blue);
}

namespace {

// Made once a picture, so that each pixel costs only a lookup.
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

// target must hold 8 lines for each text row, pitch bytes apart.
void drawTextIndices(const TextScreen& screen, uint8_t* target, int pitch) {
  for (int row = 0; row < TextScreen::rows; ++row) {
    for (int column = 0; column < TextScreen::columns; ++column) {
      const TextCell& cell = screen.cell(column, row);
      // Attribute 1Fh gives foreground 15 on background 1. Bit 7 is dropped, so 9Fh looks the
      // same.
      uint8_t foreground = cell.attribute & 0x0F;
      uint8_t background = (cell.attribute >> 4) & 0x07;
      const Glyph& shape = glyph(cell.character);
      for (int y = 0; y < 8; ++y) {
        uint8_t* line = target + size_t(row * 8 + y) * pitch + column * 8;
        // Bit 7 of a glyph's row is its leftmost pixel.
        for (int x = 0; x < 8; ++x) line[x] = (shape[y] & (0x80 >> x)) ? foreground : background;
      }
    }
  }
}

void renderScreen(const Machine& machine, ScreenImage& image) {
  bool graphics = machine.vga.mode == graphicsMode;
  image.width = graphics ? screenWidth : TextScreen::columns * 8;
  image.height = graphics ? screenHeight : TextScreen::rows * 8;
  image.pixels.resize(size_t(image.width) * image.height);
  if (graphics) {
    renderGraphics(machine.vga, image);
  } else {
    renderText(machine.vga, image);
  }
}

}  // namespace pc
