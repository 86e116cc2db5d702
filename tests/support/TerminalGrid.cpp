/*
 * Interprets terminal output as a strict little terminal would, keeping a grid of cells with the
 * colours each one shows. apply splits the bytes into control sequences, which control carries
 * out, and UTF-8 characters, which put stores at the cursor. Cursor, pen and faults carry over
 * from one call to the next, while the list of written cells starts anew. Output outside the
 * understood subset is recorded as a fault instead of being guessed at.
 */
#include "tests/support/TerminalGrid.hpp"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace hostparts {

GridRgb gridColourOfIndex(int index) {
  static const GridRgb system[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                     0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  // SGR counts red, green, yellow, blue, ...; the CGA blue, green, cyan, red, ...
  static const int cgaOfSgr[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  if (index < 0) return 0;
  // Index 9, bright red in SGR order, becomes 4 + 8 = 12 in CGA order, 0xFF5555.
  if (index < 16) return system[cgaOfSgr[index % 8] + (index >= 8 ? 8 : 0)];
  if (index < 232) {
    // A 6 x 6 x 6 colour cube: 208 leaves 192, whose steps 5, 2 and 0 give the levels 255, 135 and
    // 0, so 0xFF8700.
    index -= 16;
    auto level = [](int step) { return step == 0 ? 0 : 55 + step * 40; };
    return GridRgb(level(index / 36) << 16 | level(index / 6 % 6) << 8 | level(index % 6));
  }
  int grey = 8 + (std::min(index, 255) - 232) * 10;
  return GridRgb(grey << 16 | grey << 8 | grey);
}

// The colours that can be seen in the cell: a space hides its foreground, a full block its
// background.
std::vector<GridRgb> GridCell::shown() const {
  if (character == U' ') return {background};
  if (character == U'\u2588') return {foreground};
  return {foreground, background};
}

GridCell TerminalGrid::penCell(char32_t character) const {
  // Bold is resolved here and not when it is set, so "1;31" and "31;1" both give index 9. It
  // brightens only the indices 0 to 7; colours set through 38 are stored as RGB and stay as they
  // are. Reverse swaps the finished colours.
  GridRgb foreground = pen_.foregroundIndex >= 0
                           ? gridColourOfIndex(pen_.foregroundIndex + (pen_.bold && pen_.foregroundIndex < 8 ? 8 : 0))
                           : pen_.foregroundRgb;
  GridRgb background = pen_.background;
  if (pen_.reverse) std::swap(foreground, background);
  return GridCell{character, rendition_, foreground, background};
}

void TerminalGrid::applyRendition(std::string_view parameters) {
  // Starting from one 0 makes an empty list, or an empty field between semicolons, count as a
  // reset. The bound on the digits keeps a long number from overflowing.
  std::vector<int> numbers{0};
  for (char c : parameters) {
    if (c == ';') {
      numbers.push_back(0);
    } else if (c >= '0' && c <= '9' && numbers.back() < 100000) {
      numbers.back() = numbers.back() * 10 + (c - '0');
    }
  }
  for (size_t i = 0; i < numbers.size(); ++i) {
    int n = numbers[i];
    if (n == 0) {
      pen_ = Pen{};
    } else if (n == 1) {
      pen_.bold = true;
    } else if (n == 22) {
      pen_.bold = false;
    } else if (n == 7) {
      pen_.reverse = true;
    } else if (n == 27) {
      pen_.reverse = false;
    } else if (n >= 30 && n <= 37) {
      pen_.foregroundIndex = n - 30;
    } else if (n >= 90 && n <= 97) {
      pen_.foregroundIndex = n - 90 + 8;
    } else if (n == 39) {
      pen_.foregroundIndex = -1;
      pen_.foregroundRgb = Pen{}.foregroundRgb;
    } else if (n >= 40 && n <= 47) {
      pen_.background = gridColourOfIndex(n - 40);
    } else if (n >= 100 && n <= 107) {
      pen_.background = gridColourOfIndex(n - 100 + 8);
    } else if (n == 49) {
      pen_.background = 0;
    } else if ((n == 38 || n == 48) && i + 2 < numbers.size() && numbers[i + 1] == 5) {
      GridRgb colour = gridColourOfIndex(numbers[i + 2]);
      if (n == 38) {
        pen_.foregroundIndex = -1;
        pen_.foregroundRgb = colour;
      } else {
        pen_.background = colour;
      }
      // Steps over the operands, which would otherwise be read as codes of their own: the 1 in
      // "38;5;1" would switch bold on.
      i += 2;
    } else if ((n == 38 || n == 48) && i + 4 < numbers.size() && numbers[i + 1] == 2) {
      GridRgb colour = GridRgb(numbers[i + 2] << 16 | numbers[i + 3] << 8 | numbers[i + 4]);
      if (n == 38) {
        pen_.foregroundIndex = -1;
        pen_.foregroundRgb = colour;
      } else {
        pen_.background = colour;
      }
      i += 4;
    }
  }
}

TerminalGrid::TerminalGrid(int columns, int rows) : columns_(columns), rows_(rows), cells_(size_t(columns) * rows) {}

void TerminalGrid::apply(std::string_view output) {
  written_.clear();
  size_t at = 0;
  while (at < output.size()) {
    uint8_t byte = uint8_t(output[at]);
    if (byte == 0x1B) {
      if (at + 1 >= output.size() || output[at + 1] != '[') {
        faults_.push_back("an escape that is no control sequence");
        return;
      }
      // For ESC [ 12;5H the scan stops at H, so the parameters are "12;5". A sequence must be
      // whole within one call, since nothing is kept for the next.
      size_t end = at + 2;
      while (end < output.size() && uint8_t(output[end]) >= 0x20 && uint8_t(output[end]) <= 0x3F) ++end;
      if (end == output.size()) {
        faults_.push_back("an unfinished control sequence");
        return;
      }
      control(output.substr(at + 2, end - at - 2), output[end]);
      at = end + 1;
      continue;
    }
    // Line feeds and carriage returns count as faults too; the cursor moves only by H sequences
    // and by writing.
    if (byte < 0x20 || byte == 0x7F) {
      faults_.push_back("control character " + std::to_string(byte));
      ++at;
      continue;
    }
    size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    if (byte >= 0x80 && byte < 0xC0) {
      faults_.push_back("a stray UTF-8 continuation byte");
      ++at;
      continue;
    }
    if (at + length > output.size()) {
      faults_.push_back("a UTF-8 character cut short");
      return;
    }
    // The mask keeps the lead byte's payload bits. For E2 96 88 it leaves 2, and the next bytes
    // make it 0x96 and then 0x2588.
    char32_t character = length == 1 ? byte : byte & (0x3F >> (length - 1));
    for (size_t i = 1; i < length; ++i) character = character << 6 | (uint8_t(output[at + i]) & 0x3F);
    put(character);
    at += length;
  }
}

void TerminalGrid::control(std::string_view parameters, char final) {
  std::string sequence = "ESC [ " + std::string(parameters) + " " + final;
  if (final == 'H') {
    size_t semicolon = parameters.find(';');
    if (semicolon == std::string_view::npos) {
      faults_.push_back(sequence + ": a move without both coordinates");
      return;
    }
    int row = std::stoi(std::string(parameters.substr(0, semicolon)));
    int column = std::stoi(std::string(parameters.substr(semicolon + 1)));
    if (row < 1 || row > rows_ || column < 1 || column > columns_) {
      faults_.push_back(sequence + ": a move beyond the screen");
      return;
    }
    // Sequences count from 1 and the grid from 0; a refused move leaves the cursor where it was.
    cursorRow_ = row - 1;
    cursorColumn_ = column - 1;
  } else if (final == 'J' && parameters == "2") {
    // Clearing paints with the current pen, so its background fills the screen. The cursor stays,
    // and the cells are not listed as written.
    for (GridCell& cell : cells_) cell = penCell(U' ');
  } else if (final == 'm') {
    // Keeps the text of the latest sequence only, whereas the pen accumulates: after "1" and then
    // "31" cells carry "31" but show bold red.
    rendition_ = parameters.empty() ? "0" : std::string(parameters);
    applyRendition(parameters);
  } else if (parameters == "?25" && (final == 'h' || final == 'l')) {
    cursorVisible_ = final == 'h';
  } else {
    faults_.push_back(sequence + ": not understood");
  }
}

void TerminalGrid::put(char32_t character) {
  if (cursorColumn_ >= columns_ || cursorRow_ >= rows_) {
    faults_.push_back("a write beyond the screen at " + std::to_string(cursorColumn_) + "," +
                      std::to_string(cursorRow_));
    return;
  }
  cells_[size_t(cursorRow_) * columns_ + cursorColumn_] = penCell(character);
  written_.push_back(std::to_string(cursorColumn_) + "," + std::to_string(cursorRow_));
  ++cursorColumn_;  // autowrap is off: the cursor stays past the last column
}

}  // namespace hostparts
