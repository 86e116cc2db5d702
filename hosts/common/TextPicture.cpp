/*
 * Copies the text screen out of a machine and turns it into terminal escape sequences or plain
 * UTF-8 lines. terminalUpdate compares two pictures and emits cursor moves, colours and characters
 * for the runs of cells that differ, then puts the cursor in place. The plain text path needs no
 * earlier picture: it trims blank rows and line ends as it encodes.
 */
#include "hosts/common/TextPicture.hpp"

#include <algorithm>

#include "hosts/common/Cp437.hpp"

namespace pc {

namespace {

constexpr uint8_t defaultAttribute = 0x07;

// The ANSI colour number of each of the PC's eight base colours.
constexpr int ansiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Starts with a reset (0), so nothing of the previous attribute remains. Attribute 0x1E has
// foreground 6, bright, on background 1, which gives 90 + 3 and 40 + 4: "0;93;44". Bit 7 is left
// out.
std::string selectGraphicRendition(uint8_t attribute) {
  if (attribute == defaultAttribute) return "\x1b[0m";
  int foreground = attribute & 0x07;
  bool bright = (attribute & 0x08) != 0;
  int background = (attribute >> 4) & 0x07;
  return "\x1b[0;" + std::to_string((bright ? 90 : 30) + ansiColour[foreground]) + ";" +
         std::to_string(40 + ansiColour[background]) + "m";
}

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

std::string smallTerminalNotice(TerminalSize size) {
  return "terminal " + std::to_string(size.columns) + "x" + std::to_string(size.rows) + ": " +
         std::to_string(TextScreen::columns) + "x" + std::to_string(TextScreen::rows) + " needed";
}

std::string terminalUpdate(const TextPicture* shown, const TextPicture& wanted, TerminalSize size) {
  std::string out;
  if (shown == nullptr) out += "\x1b[0m\x1b[2J";
  const bool fits = size.columns >= TextScreen::columns && size.rows >= TextScreen::rows;
  const int columns = std::min(size.columns, TextScreen::columns);
  // A terminal too small keeps its last row for the notice.
  const int rows = fits ? TextScreen::rows : std::max(size.rows - 1, 0);
  // No attribute equals -1, so the first cell written always sets its colours.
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
      // Looks ahead for the end of the run. With changes in columns 10 and 14 the three cells
      // between are written again; if the second is in column 15, the scan stops first and that
      // cell gets its own cursor move.
      while (end < columns && end - lastChanged <= 4) {
        if (shown == nullptr || cellAt(*shown, end, row) != cellAt(wanted, end, row)) lastChanged = end;
        ++end;
      }
      // Stops after the last changed cell; the unchanged cells scanned beyond it are not written.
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
  // Written only on a full redraw: later updates leave the last row alone, so the notice stays.
  if (!fits && shown == nullptr) {
    std::string notice = smallTerminalNotice(size);
    // Pads the notice to a full row in reverse video, or cuts it to the terminal's width.
    notice.resize(size_t(std::max(size.columns, 0)), ' ');
    out += moveTo(0, size.rows - 1) + "\x1b[0;7m" + notice + "\x1b[0m";
  }
  // Writing cells or the notice moves the terminal's cursor as well, so any output means placing
  // it again, even if the machine's cursor stood still.
  bool cursorMoved = shown == nullptr || !out.empty() || shown->cursorColumn != wanted.cursorColumn ||
                     shown->cursorRow != wanted.cursorRow;
  if (cursorMoved) {
    // A cursor outside the part that fits is held at its edge, clear of the notice row.
    out += moveTo(std::min(wanted.cursorColumn, columns - 1), std::max(std::min(wanted.cursorRow, rows - 1), 0));
  }
  if (shown == nullptr || shown->cursorVisible != wanted.cursorVisible) {
    out += wanted.cursorVisible ? "\x1b[?25h" : "\x1b[?25l";
  }
  return out;
}

size_t plainTextLinesInto(const TextScreen& screen, char* out) {
  auto blankRow = [&](int row) {
    for (int column = 0; column < TextScreen::columns; ++column) {
      // Compared after conversion, so every code that maps to a space counts as blank.
      if (cp437ToUnicode(screen.cell(column, row).character) != U' ') return false;
    }
    return true;
  };
  // On a blank screen first ends at 25 and last at 24, so no row is written and the length is 0.
  int first = 0;
  while (first < TextScreen::rows && blankRow(first)) ++first;
  int last = TextScreen::rows - 1;
  while (last >= first && blankRow(last)) --last;
  size_t length = 0;
  for (int row = first; row <= last; ++row) {
    size_t kept = length;  // the row up to its last character that is not a blank
    for (int column = 0; column < TextScreen::columns; ++column) {
      char32_t character = cp437ToUnicode(screen.cell(column, row).character);
      // The PC's characters all lie in the Basic Multilingual Plane: three bytes at most.
      if (character < 0x80) {
        out[length++] = char(character);
      } else if (character < 0x800) {
        out[length++] = char(0xC0 | (character >> 6));
        out[length++] = char(0x80 | (character & 0x3F));
      } else {
        out[length++] = char(0xE0 | (character >> 12));
        out[length++] = char(0x80 | ((character >> 6) & 0x3F));
        out[length++] = char(0x80 | (character & 0x3F));
      }
      if (character != U' ') kept = length;
    }
    // Drops the trailing blanks by moving the length back; the newline overwrites them.
    length = kept;
    out[length++] = '\n';
  }
  return length;
}

std::string plainTextLines(const TextScreen& screen) {
  // Reserves room for the longest possible text first, then cuts the string to the length used.
  std::string out(plainTextLinesCapacity, '\0');
  out.resize(plainTextLinesInto(screen, out.data()));
  return out;
}

}  // namespace pc
