/*
 * Turns the PC text screen into output for a modern terminal. textPictureOf() copies cells and
 * cursor out of the machine, and terminalUpdate() compares such a picture with the one last shown
 * and returns the escape sequences and UTF-8 text that lead from one to the other. It keeps no
 * state, so the caller must remember what was shown and pass null when that is unknown.
 * plainTextLines() gives the same characters without colours or cursor movement.
 */
#include "host/TerminalMirror.hpp"

#include <algorithm>

#include "host/Cp437.hpp"

namespace pc {

namespace {

constexpr uint8_t defaultAttribute = 0x07;

// The ANSI colour number of each of the PC's eight base colours.
constexpr int ansiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Each sequence starts with a reset, so nothing carries over from the cell before. Attribute 0x1E
// has foreground 6, the bright bit and background 1, which gives 0;93;44. Bit 7 is not used.
std::string selectGraphicRendition(uint8_t attribute) {
  if (attribute == defaultAttribute) return "\x1b[0m";
  int foreground = attribute & 0x07;
  bool bright = (attribute & 0x08) != 0;
  int background = (attribute >> 4) & 0x07;
  return "\x1b[0;" + std::to_string((bright ? 90 : 30) + ansiColour[foreground]) + ";" +
         std::to_string(40 + ansiColour[background]) + "m";
}

// Terminal positions count from 1, so column 0, row 0 is sent as 1;1.
std::string moveTo(int column, int row) {
  return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

const TextCell& cellAt(const TextPicture& picture, int column, int row) {
  return picture.cells[size_t(row) * TextScreen::columns + column];
}

}  // namespace

TextPicture textPictureOf(const Machine& machine) {
  TextPicture picture;
  for (int row = 0; row < TextScreen::rows; ++row) {
    for (int column = 0; column < TextScreen::columns; ++column) {
      picture.cells[size_t(row) * TextScreen::columns + column] = machine.vga.textScreen.cell(column, row);
    }
  }
  picture.cursorColumn = machine.vga.cursorColumn;
  picture.cursorRow = machine.vga.cursorRow;
  picture.cursorVisible = machine.vga.cursorVisible;
  return picture;
}

std::string terminalUpdate(const TextPicture* shown, const TextPicture& wanted, TerminalSize size) {
  std::string out;
  if (shown == nullptr) out += "\x1b[0m\x1b[2J";
  const int columns = std::min(size.columns, TextScreen::columns);
  const int rows = std::min(size.rows, TextScreen::rows);
  // No attribute byte equals -1, so the first cell written selects its colours.
  int rendition = -1;  // unknown
  for (int row = 0; row < rows; ++row) {
    int column = 0;
    while (column < columns) {
      bool differs = shown == nullptr || cellAt(*shown, column, row) != cellAt(wanted, column, row);
      if (!differs) {
        ++column;
        continue;
      }
      out += moveTo(column, row);
      // Cells that did not change but stand between changed ones are written again:
      // cheaper than moving the cursor for gaps of a few cells.
      int end = column;
      int lastChanged = column;
      // Changes in columns 10 and 14 share one run, as 14 - 10 is 4; a change in column 15 instead
      // would start a new one.
      while (end < columns && end - lastChanged <= 4) {
        if (shown == nullptr || cellAt(*shown, end, row) != cellAt(wanted, end, row)) lastChanged = end;
        ++end;
      }
      // The run stops at the last changed cell, so the unchanged cells looked at beyond it are not
      // sent.
      for (; column <= lastChanged; ++column) {
        const TextCell& cell = cellAt(wanted, column, row);
        if (cell.attribute != rendition) {
          out += selectGraphicRendition(cell.attribute);
          rendition = cell.attribute;
        }
        appendUtf8(out, cp437ToUnicode(cell.character));
      }
    }
  }
  if (rendition != -1 && rendition != defaultAttribute) out += "\x1b[0m";
  // Writing cells moves the terminal's own cursor, so any output means it has to be placed again.
  bool cursorMoved = shown == nullptr || !out.empty() || shown->cursorColumn != wanted.cursorColumn ||
                     shown->cursorRow != wanted.cursorRow;
  if (cursorMoved) {
    // On a terminal smaller than the text screen the cursor is held at the last visible column or
    // row.
    out += moveTo(std::min(wanted.cursorColumn, columns - 1), std::min(wanted.cursorRow, rows - 1));
  }
  if (shown == nullptr || shown->cursorVisible != wanted.cursorVisible) {
    out += wanted.cursorVisible ? "\x1b[?25h" : "\x1b[?25l";
  }
  return out;
}

std::string plainTextLines(const TextScreen& screen) {
  std::string lines[TextScreen::rows];
  int first = -1;
  int last = -1;
  for (int row = 0; row < TextScreen::rows; ++row) {
    std::string& line = lines[row];
    for (int column = 0; column < TextScreen::columns; ++column) {
      appendUtf8(line, cp437ToUnicode(screen.cell(column, row).character));
    }
    // On a blank line find_last_not_of() returns npos, and npos + 1 wraps to 0, so the whole line
    // is erased.
    line.erase(line.find_last_not_of(' ') + 1);
    if (!line.empty()) {
      if (first < 0) first = row;
      last = row;
    }
  }
  std::string out;
  // Blank rows above the first text and below the last are dropped, those between are kept. With
  // no text at all first stays -1 and the result is empty.
  for (int row = first; row >= 0 && row <= last; ++row) out += lines[row] + "\n";
  return out;
}

}  // namespace pc
