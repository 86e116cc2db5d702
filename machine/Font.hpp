#pragma once
// The 8x8 console font: one glyph per character code, 8 rows of 8 pixels, bit 7 of a
// row is its leftmost pixel. Codes 32 to 126 have their printable ASCII shapes, 0xDB is
// a full block and every other code is a blank cell.

#include <array>
#include <cstdint>

namespace pc {

using Glyph = std::array<uint8_t, 8>;  // 8 rows, top first; bit 7 = leftmost pixel

// The glyph of a character code.
const Glyph& glyph(uint8_t character);

}  // namespace pc
