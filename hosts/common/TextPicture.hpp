#pragma once
// The text screen as a terminal shows it: each cell's character in UTF-8 at its place
// (absolute cursor positioning), its attribute as ANSI colours, and the cursor where
// the machine has it, shown or hidden. The default attribute 7 (light grey on black)
// is drawn in the terminal's own default colours, so a plain screen looks native.
//
// The output updates only the cells that differ from what the terminal shows already,
// and never writes beyond the terminal's size (autowrap is off while the mirror runs).

#include <array>
#include <string>

#include "machine/Machine.hpp"

namespace pc {

struct TextPicture {
  std::array<TextCell, TextScreen::columns * TextScreen::rows> cells{};
  int cursorColumn = 0;  // 0-based
  int cursorRow = 0;
  bool cursorVisible = true;
  friend bool operator==(const TextPicture&, const TextPicture&) = default;
};

TextPicture textPictureOf(const Machine& machine);

struct TerminalSize {
  int columns = TextScreen::columns;
  int rows = TextScreen::rows;
};

// What to write to a terminal that shows `shown` (nullptr: unknown, so redraw it all)
// to make it show `wanted`. A terminal smaller than the text screen shows the part that
// fits and, on its last row in reverse video, smallTerminalNotice.
std::string terminalUpdate(const TextPicture* shown, const TextPicture& wanted, TerminalSize size);
// "terminal 40x10: 80x25 needed"
std::string smallTerminalNotice(TerminalSize size);

// The text screen as plain lines for output that is not a terminal: the rows from the
// first to the last that is not blank, trailing blanks cut, each ending in "\n".
std::string plainTextLines(const TextScreen& screen);

// The same into a buffer of plainTextLinesCapacity bytes, without allocating, so that
// a signal handler may write it out; returns its length.
inline constexpr size_t plainTextLinesCapacity = TextScreen::rows * (TextScreen::columns * 3 + 1);
size_t plainTextLinesInto(const TextScreen& screen, char* out);

}  // namespace pc
