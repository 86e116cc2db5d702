/*
 * Plays terminal output into a grid of cells and notes what it cannot accept as faults. apply cuts
 * the bytes into control sequences, which go to control, and UTF-8 characters, which go to put at
 * the cursor. Cells, cursor, rendition and faults carry over from one apply to the next; only the
 * list of written cells starts anew. A sequence or character cut short ends the call, so each
 * output must hold whole ones.
 */
#include "tests/support/TerminalGrid.hpp"

#include <cstdint>

namespace hostparts {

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
      // Bytes 20h to 3Fh belong to the parameters, and the first one outside that range is the
      // final: ESC [ 5;10H calls control with "5;10" and 'H'.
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
    // The mask keeps the lead byte's data bits, and each further byte adds six. E2 94 80 has
    // length 3 and mask 0Fh: 2, then 94h, then 2500h.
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
    cursorRow_ = row - 1;
    cursorColumn_ = column - 1;
  } else if (final == 'J' && parameters == "2") {
    // Cleared cells take the rendition now in force, and the cursor stays where it is.
    for (GridCell& cell : cells_) cell = GridCell{U' ', rendition_};
  } else if (final == 'm') {
    // A new rendition replaces the old one whole: "1" followed by "31" leaves "31".
    rendition_ = parameters.empty() ? "0" : std::string(parameters);
  } else if (parameters == "?25" && (final == 'h' || final == 'l')) {
    cursorVisible_ = final == 'h';
  } else {
    faults_.push_back(sequence + ": not understood");
  }
}

void TerminalGrid::put(char32_t character) {
  // Filling the last column is no fault; only another character before the next move is.
  if (cursorColumn_ >= columns_ || cursorRow_ >= rows_) {
    faults_.push_back("a write beyond the screen at " + std::to_string(cursorColumn_) + "," +
                      std::to_string(cursorRow_));
    return;
  }
  cells_[size_t(cursorRow_) * columns_ + cursorColumn_] = GridCell{character, rendition_};
  written_.push_back(std::to_string(cursorColumn_) + "," + std::to_string(cursorRow_));
  ++cursorColumn_;  // autowrap is off: the cursor stays past the last column
}

}  // namespace hostparts
