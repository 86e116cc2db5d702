#pragma once
// The palette module: the 256 colour registers of the VGA DAC, read and written one
// entry at a time or all at once through ports 3C7h, 3C8h and 3C9h.
//
// In mode 13h every framebuffer byte is an index into these registers, so rewriting an
// entry changes at once the colour of every pixel that holds its index. Each operation
// keeps interrupts disabled from just before its index write to just after its last
// data transfer, and enables them unconditionally at its end. The module keeps no state
// of its own: the DAC is the state.

#include <cstdint>

#include "platform/CallSite.hpp"

// One DAC entry: red in bits 24-31, green in bits 16-23, blue in bits 8-15, each a 6-bit
// intensity 0 to 63. Bits 0-7 are ignored by the set operations and 0 from the gets.
// Components are passed to and from the DAC as they are, neither clipped nor scaled.
using DacColor = uint32_t;

inline constexpr int16_t paletteEntries = 256;
// A palette buffer: 256 DacColor, entry i for DAC entry i. Its bytes are addressed
// directly, in the little-endian layout of each value: byte 4i + 0 unused (0 from
// getPalette), 4i + 1 blue, 4i + 2 green, 4i + 3 red.
inline constexpr uint16_t paletteBufferBytes = paletteEntries * 4;

inline constexpr DacColor dacColor(uint8_t red, uint8_t green, uint8_t blue) {
  return DacColor(red) << 24 | DacColor(green) << 16 | DacColor(blue) << 8;
}

// Only the low 8 bits of an index reach the DAC: 256 is entry 0, -1 entry 255. (where,
// here and in setPalette: the caller's line, for the inspector; platform/CallSite.hpp.)
void setPaletteEntry(int16_t index, DacColor colour, CallerLine where = callerLine());
DacColor getPaletteEntry(int16_t index);

// Loads all 256 entries from the buffer with one index write and 768 data writes. A
// null buffer does nothing: no port is touched and the interrupt flag is left alone.
void setPalette(const DacColor* buffer, CallerLine where = callerLine());

// Fills the buffer with all 256 entries with one index write and 768 data reads, and
// returns it. Given null, it allocates the buffer from the near heap; the caller owns
// it from then on and frees it with nearFree. When that allocation fails it returns
// null without touching a port or the interrupt flag.
DacColor* getPalette(DacColor* buffer);
