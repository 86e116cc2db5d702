#pragma once
// The 80x25 text screen of the colour text mode: each cell a character code and an
// attribute (bits 0-3 foreground colour, bits 4-6 background colour, bit 7 blink).

#include <array>
#include <cstdint>

namespace pc {

struct TextCell {
  uint8_t character = ' ';
  uint8_t attribute = 7;
  friend bool operator==(const TextCell&, const TextCell&) = default;
};

class TextScreen {
 public:
  static constexpr int columns = 80;
  static constexpr int rows = 25;

  // Column and row are 0-based and must lie on the screen.
  TextCell& cell(int column, int row) { return cells_[row * columns + column]; }
  const TextCell& cell(int column, int row) const { return cells_[row * columns + column]; }

  void clear(uint8_t attribute);
  // Moves every row up by one and blanks the last row in the attribute.
  void scrollUp(uint8_t attribute);

 private:
  std::array<TextCell, columns * rows> cells_{};
};

}  // namespace pc
