#pragma once
// The picture that the machine shows, as a person sees it, in 32-bit colour: mode 13h
// as 320x200 pixels, each the DAC colour of its palette index; text mode as the 80x25
// text screen drawn with the console's 8x8 font, 640x200 pixels, each cell's colours
// the DAC entries of its attribute's foreground (bits 0-3) and background (bits 4-6).
//
// This is the one place where the DAC's 6-bit components become 8-bit colour.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "machine/Machine.hpp"

namespace pc {

// 0xFFRRGGBB
using Rgb32 = uint32_t;

struct ScreenImage {
  int width = 0;
  int height = 0;
  std::vector<Rgb32> pixels;  // row after row
};

// A 6-bit DAC component shown in 8 bits: c << 2 | c >> 4, so 0 stays 0 and 63 is 255.
constexpr uint8_t widenDacComponent(uint8_t component) { return uint8_t((component << 2) | (component >> 4)); }

Rgb32 colourOf(const DacEntry& entry);

// The text screen drawn as palette indices, 640x200 from target on, rows pitch bytes
// apart: each cell's 8x8 glyph in its attribute's foreground index (bits 0-3) on its
// background index (bits 4-6).
void drawTextIndices(const TextScreen& screen, uint8_t* target, int pitch);

// Draws the screen of the mode in force into image, resizing it as needed.
void renderScreen(const Machine& machine, ScreenImage& image);

// The picture in the monitor's 4:3 shape, each pixel widened and heightened by whole
// numbers: mode 13h 5 by 6 (1600x1200), the 640x200 text picture 5 by 12 (3200x2400).
ScreenImage aspectCorrectImage(const ScreenImage& image);

}  // namespace pc
