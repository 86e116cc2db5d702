/*
 * Checks the escape sequences that bring a terminal from one text picture to the next, and the
 * plain text taken from a text screen. terminalUpdate gets the picture now shown, or null for a
 * full redraw, and the picture wanted. Its output is compared byte for byte, searched for a part,
 * or applied to a TerminalGrid, which expectShows holds against the wanted picture. A grid keeps
 * what earlier updates drew, so each update must start from the picture that the one before it
 * produced. An empty size stands for a terminal with room for the whole text screen.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "hosts/common/TextPicture.hpp"
#include "tests/support/TerminalGrid.hpp"

namespace {

using hostparts::TerminalGrid;
using pc::TerminalSize;
using pc::TextPicture;
using Strings = std::vector<std::string>;

constexpr int columns = pc::TextScreen::columns;
constexpr int rows = pc::TextScreen::rows;

// Cells lie row after row: column 10 of row 3 is cell 3 * 80 + 10 = 250. Nothing checks the range,
// so callers must stay within 80 x 25.
pc::TextCell& cellOf(TextPicture& picture, int column, int row) {
  return picture.cells[size_t(row) * columns + column];
}

// The default attribute 0x07 is the one drawn in the terminal's own default rendition.
void put(TextPicture& picture, int column, int row, uint8_t character, uint8_t attribute = 0x07) {
  cellOf(picture, column, row) = {character, attribute};
}

// The ANSI rendition that stands for each PC attribute used here: the PC's colour order
// (blue, green, cyan, red, magenta, brown) differs from ANSI's (red, green, yellow,
// blue, magenta, cyan); the bright foreground is the 90s.
const std::map<uint8_t, std::string> renditionOf = {
    {0x07, "0"},       {0x1E, "0;93;44"}, {0x4F, "0;97;41"}, {0x70, "0;30;47"}, {0x02, "0;32;40"}, {0x03, "0;36;40"},
    {0x05, "0;35;40"}, {0x09, "0;94;40"}, {0x0C, "0;91;40"}, {0x60, "0;30;43"}, {0x8F, "0;97;40"},
};

// The grid shows the picture's cells in the terminal's part of the screen (a terminal
// smaller than the text screen: all rows but its last, which holds the notice), its
// cursor clamped to that part, and the terminal saw nothing it could not take.
void expectShows(const TerminalGrid& grid, const TextPicture& picture, TerminalSize size) {
  EXPECT_EQ(grid.faults(), Strings());
  bool fits = size.columns >= columns && size.rows >= rows;
  // The notice takes the last row even if only the width is too small: 79x25 shows 24 rows of the
  // picture, and 1x1 shows none.
  int shownRows = fits ? rows : size.rows - 1;
  int wrong = 0;
  for (int row = 0; row < shownRows; ++row) {
    for (int column = 0; column < std::min(size.columns, columns); ++column) {
      const pc::TextCell& wanted = picture.cells[size_t(row) * columns + column];
      const hostparts::GridCell& shown = grid.cell(column, row);
      char32_t character = wanted.character == 0 ? U' ' : wanted.character;  // the test uses ASCII and code 0
      // The lookup throws for an attribute missing from renditionOf, so a test that uses a new one
      // must add it there.
      if ((shown.character != character || shown.rendition != renditionOf.at(wanted.attribute)) && ++wrong <= 5) {
        ADD_FAILURE() << "cell " << column << "," << row << " shows U+" << std::hex << uint32_t(shown.character)
                      << " in " << shown.rendition;
      }
    }
  }
  EXPECT_EQ(wrong, 0) << "wrong cells";
  if (!fits) {
    std::string notice =
        "terminal " + std::to_string(size.columns) + "x" + std::to_string(size.rows) + ": 80x25 needed";
    // Cuts or pads the notice to the width, so the whole row is checked. At 40 columns its 28
    // characters are followed by 12 blanks; at one column only the t is left.
    notice.resize(size_t(size.columns), ' ');
    for (int column = 0; column < size.columns; ++column) {
      EXPECT_EQ(grid.cell(column, size.rows - 1).character, char32_t(notice[size_t(column)])) << "notice at " << column;
      EXPECT_EQ(grid.cell(column, size.rows - 1).rendition, "0;7");
    }
  }
  // The cursor stays off the notice row: at 79,24 on a 40x10 terminal it is expected at 39,8. The
  // outer maximum serves a terminal of one row, where the row would otherwise be -1.
  EXPECT_EQ(grid.cursorColumn(), std::min(picture.cursorColumn, std::min(size.columns, columns) - 1));
  EXPECT_EQ(grid.cursorRow(), std::max(std::min(picture.cursorRow, shownRows - 1), 0));
  EXPECT_EQ(grid.cursorVisible(), picture.cursorVisible);
}

// A screen with something in every cell, as a full text demo would have.
TextPicture busyPicture() {
  // Letters advance by one both across and down, so text drawn one cell off shows a wrong letter.
  // Two opposite corners get colours of their own.
  TextPicture picture;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) put(picture, column, row, uint8_t('a' + (column + row) % 26));
  }
  put(picture, 0, 0, 'Z', 0x1E);
  put(picture, 79, 24, 'Y', 0x4F);
  return picture;
}

TEST(TextPictureTest, FirstUpdateClearsAndDrawsEveryCellAtItsPlace) {
  TextPicture picture;
  put(picture, 0, 0, 'A');
  put(picture, 10, 3, 'B', 0x1E);
  put(picture, 11, 3, 'C', 0x1E);
  put(picture, 12, 3, 0);  // code 0 shows blank
  put(picture, 79, 0, 'E', 0x70);
  put(picture, 0, 24, 'F', 0x02);
  put(picture, 79, 24, 'G', 0x8F);
  picture.cursorColumn = 5;
  picture.cursorRow = 7;
  std::string out = pc::terminalUpdate(nullptr, picture, {});
  // The rendition is reset before the clear because many terminals erase with the current
  // background colour.
  EXPECT_EQ(out.substr(0, 8), "\x1b[0m\x1b[2J");

  TerminalGrid grid(columns, rows);
  // The question marks make any cell that the update fails to clear or draw show up as wrong. Rows
  // and columns in escape sequences count from 1.
  for (int row = 1; row <= rows; ++row) {  // what the terminal showed before
    grid.apply("\x1b[" + std::to_string(row) + ";1H" + std::string(columns, '?'));
  }
  grid.apply(out);
  expectShows(grid, picture, {});
}

TEST(TextPictureTest, FirstUpdateOfASmallTerminalExactly) {
  TextPicture picture;
  put(picture, 0, 0, 'A');
  put(picture, 1, 1, 'B', 0x1E);
  picture.cursorColumn = 2;
  picture.cursorRow = 1;
  picture.cursorVisible = false;
  // Two rows of the picture fit above the notice, which is cut to three letters. The blank that
  // opens the second row needs no rendition of its own, since the default is still in force there.
  // The cursor at 2,1 becomes 2;3 in the sequence and is placed last, after all the text that
  // moves it.
  EXPECT_EQ(pc::terminalUpdate(nullptr, picture, {3, 3}),
            "\x1b[0m\x1b[2J"
            "\x1b[1;1H\x1b[0mA  "
            "\x1b[2;1H \x1b[0;93;44mB\x1b[0m "
            "\x1b[3;1H\x1b[0;7mter\x1b[0m"
            "\x1b[2;3H\x1b[?25l");
}

TEST(TextPictureTest, ATerminalTooSmallSaysSoOnItsLastRow) {
  EXPECT_EQ(pc::smallTerminalNotice({40, 10}), "terminal 40x10: 80x25 needed");
  struct Case {
    TerminalSize size;
    bool notice;
  } cases[] = {{{80, 25}, false}, {{120, 40}, false}, {{80, 24}, true}, {{79, 25}, true}, {{40, 10}, true}};
  // Both dimensions must suffice: one row or one column short brings the notice, while a larger
  // terminal does without it.
  for (const auto& c : cases) {
    std::string out = pc::terminalUpdate(nullptr, busyPicture(), c.size);
    EXPECT_EQ(out.find("needed") != std::string::npos, c.notice) << c.size.columns << "x" << c.size.rows;
  }
  // Only a full redraw (as after the resize that made it small) writes the notice.
  TextPicture shown = busyPicture();
  TextPicture wanted = shown;
  put(wanted, 0, 0, '*');
  EXPECT_EQ(pc::terminalUpdate(&shown, wanted, {40, 10}).find("needed"), std::string::npos);
}

TEST(TextPictureTest, ColouredCellsEndInTheDefaultRendition) {
  TextPicture shown;
  TextPicture wanted = shown;
  put(wanted, 10, 4, 'X', 0x1E);
  // Cell 10,4 is addressed as 5;11. Writing it moves the terminal's cursor, so the update puts the
  // cursor back to 1;1 although the picture's cursor did not change.
  EXPECT_EQ(pc::terminalUpdate(&shown, wanted, {}), "\x1b[5;11H\x1b[0;93;44mX\x1b[0m\x1b[1;1H");
}

TEST(TextPictureTest, UpdateWritesOnlyWhatChanged) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> changed;
    Strings written;
  } cases[] = {
      {"one cell", {{10, 4}}, {"10,4"}},
      {"the first and the last cell", {{0, 0}, {79, 24}}, {"0,0", "79,24"}},
      {"cells a short gap apart, rewritten with the gap", {{10, 2}, {13, 2}}, {"10,2", "11,2", "12,2", "13,2"}},
      {"cells a long gap apart", {{10, 2}, {20, 2}}, {"10,2", "20,2"}},
      {"cells in two rows", {{5, 1}, {5, 2}}, {"5,1", "5,2"}},
  };
  // The two unchanged cells between columns 10 and 13 are written again, while the nine between
  // columns 10 and 20 are jumped over.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TextPicture shown = busyPicture();
    TextPicture wanted = shown;
    for (auto [column, row] : c.changed) put(wanted, column, row, '#', 0x0C);
    TerminalGrid grid(columns, rows);
    grid.apply(pc::terminalUpdate(nullptr, shown, {}));
    grid.apply(pc::terminalUpdate(&shown, wanted, {}));
    // Only the cells of the latest update are expected here, although the full redraw before it
    // went to the same grid.
    EXPECT_EQ(grid.written(), c.written);
    expectShows(grid, wanted, {});
  }
}

TEST(TextPictureTest, UnchangedPictureWritesNothing) {
  TextPicture picture = busyPicture();
  EXPECT_EQ(pc::terminalUpdate(&picture, picture, {}), "");
}

// With no cell changed, an update holds just the sequence for the cursor property that differs. A
// full redraw ends by setting the visibility either way, since it cannot rely on what the terminal
// had before.
TEST(TextPictureTest, CursorMovesAndShowsWithItsOwnSequences) {
  TextPicture shown;
  TextPicture hidden = shown;
  hidden.cursorVisible = false;
  EXPECT_EQ(pc::terminalUpdate(&shown, hidden, {}), "\x1b[?25l");
  EXPECT_EQ(pc::terminalUpdate(&hidden, shown, {}), "\x1b[?25h");
  TextPicture moved = shown;
  moved.cursorColumn = 7;
  moved.cursorRow = 2;
  EXPECT_EQ(pc::terminalUpdate(&shown, moved, {}), "\x1b[3;8H");

  std::string visible = pc::terminalUpdate(nullptr, shown, {});
  EXPECT_EQ(visible.substr(visible.size() - 6), "\x1b[?25h");
  std::string invisible = pc::terminalUpdate(nullptr, hidden, {});
  EXPECT_EQ(invisible.substr(invisible.size() - 6), "\x1b[?25l");
}

TEST(TextPictureTest, NothingIsWrittenBeyondTheTerminal) {
  const TerminalSize sizes[] = {{40, 10}, {80, 24}, {79, 25}, {1, 1}, {120, 40}};
  for (TerminalSize size : sizes) {
    SCOPED_TRACE(::testing::Message() << size.columns << "x" << size.rows);
    TextPicture shown = busyPicture();
    shown.cursorColumn = 79;
    shown.cursorRow = 24;
    TerminalGrid grid(size.columns, size.rows);
    grid.apply(pc::terminalUpdate(nullptr, shown, size));
    expectShows(grid, shown, size);

    // Changes on the whole screen, the parts beyond the terminal included.
    TextPicture wanted = shown;
    // Starting each row at a different column scatters the changes, so in the small terminals some
    // fall inside and others to the right or below.
    for (int row = 0; row < rows; row += 3) {
      for (int column = row % 7; column < columns; column += 11) put(wanted, column, row, '*', 0x09);
    }
    put(wanted, 79, 24, '*', 0x09);
    wanted.cursorColumn = 3;
    // The remainder keeps the row within the terminal: 17 % 10 = 7, and 0 for a single row.
    wanted.cursorRow = 17 % size.rows;
    grid.apply(pc::terminalUpdate(&shown, wanted, size));
    expectShows(grid, wanted, size);
  }
}

// In a 40x10 terminal, column 60 lies to the right and row 20 below, so not even a cursor move may
// be written.
TEST(TextPictureTest, ChangesOnlyBeyondTheTerminalWriteNothing) {
  TextPicture shown = busyPicture();
  TextPicture wanted = shown;
  put(wanted, 60, 5, '*');
  put(wanted, 5, 20, '*');
  EXPECT_EQ(pc::terminalUpdate(&shown, wanted, {40, 10}), "");
}

TEST(TextPictureTest, SuccessiveUpdatesKeepTheTerminalInStep) {
  TerminalGrid grid(columns, rows);
  TextPicture shown;
  grid.apply(pc::terminalUpdate(nullptr, shown, {}));
  const uint8_t attributes[] = {0x07, 0x1E, 0x4F, 0x70, 0x03, 0x05, 0x60};
  // A fixed seed makes a run of the same build repeat its edits, so a failing frame can be found
  // again.
  uint32_t state = 12345;
  auto next = [&state](uint32_t below) {
    state = state * 1103515245u + 12345u;
    // The upper bits are used because the low bits of such a generator repeat after a short
    // period. The bound must not be zero.
    return (state >> 16) % below;
  };
  for (int frame = 0; frame < 40; ++frame) {
    SCOPED_TRACE(::testing::Message() << "frame " << frame);
    TextPicture wanted = shown;
    // From 0 to 59 edits; one may hit a cell twice or write what is already there, so frames with
    // few or no real changes occur too.
    int edits = int(next(60));
    for (int i = 0; i < edits; ++i) {
      put(wanted, int(next(columns)), int(next(rows)), uint8_t(next(2) ? 'a' + next(26) : ' '),
          attributes[next(std::size(attributes))]);
    }
    wanted.cursorColumn = int(next(columns));
    wanted.cursorRow = int(next(rows));
    wanted.cursorVisible = next(4) != 0;
    grid.apply(pc::terminalUpdate(&shown, wanted, {}));
    expectShows(grid, wanted, {});
    // The next update is worked out against this picture, which has to match what the grid now
    // holds. No full redraw comes in between to cover up a missed cell.
    shown = wanted;
  }
}

// Blank rows before the first text and after the last are dropped, but those between are kept:
// text in rows 2 and 5 gives two empty lines in the middle. Colour does not count as content, so
// coloured blanks alone give an empty string.
TEST(TextPictureTest, PlainTextIsTheRowsFromTheFirstToTheLastNonBlankTrimmed) {
  struct Row {
    int row;
    int column;
    const char* text;
    uint8_t attribute;
  };
  struct Case {
    const char* what;
    std::vector<Row> rows;
    std::string lines;
  } cases[] = {
      {"a blank screen", {}, ""},
      {"blank but coloured", {{3, 0, "    ", 0x70}}, ""},
      {"one row", {{0, 0, "Hello", 0x07}}, "Hello\n"},
      {"leading blanks kept, trailing cut", {{2, 3, "Hi  there", 0x07}}, "   Hi  there\n"},
      {"blank rows between kept", {{2, 2, "top", 0x07}, {5, 0, "bottom", 0x1E}}, "  top\n\n\nbottom\n"},
      {"the first and the last row",
       {{0, 0, "a", 0x07}, {24, 79, "z", 0x07}},
       "a\n" + std::string(23, '\n') + std::string(79, ' ') + "z\n"},
      {"the PC's characters in UTF-8", {{1, 0, "\xdb\x01\x82\xb0", 0x07}}, "\u2588\u263a\u00e9\u2591\n"},
  };
  for (const Case& c : cases) {
    pc::TextScreen screen;
    for (const Row& row : c.rows) {
      // The text is in the PC's character codes, one byte per cell, not UTF-8: byte 0xdb comes out
      // as U+2588. It must fit into the row from its starting column.
      std::string text = row.text;
      for (size_t i = 0; i < text.size(); ++i)
        screen.cell(row.column + int(i), row.row) = {uint8_t(text[i]), row.attribute};
    }
    EXPECT_EQ(pc::plainTextLines(screen), c.lines) << c.what;
  }
}

// Code 0 is placed before the x, where it must not start the text a row early or add a leading
// line, and after it, where it must be trimmed like a space.
TEST(TextPictureTest, PlainTextTakesCodeZeroAsBlank) {
  pc::TextScreen screen;
  screen.cell(0, 4) = {0, 0x07};
  screen.cell(0, 6) = {'x', 0x07};
  screen.cell(1, 6) = {0, 0x07};
  screen.cell(2, 6) = {0, 0x07};
  EXPECT_EQ(pc::plainTextLines(screen), "x\n");
}

// A row filled to its last column has nothing to trim and must not lose that column.
TEST(TextPictureTest, PlainTextOfAFullRowKeepsAllEightyCharacters) {
  pc::TextScreen screen;
  for (int column = 0; column < columns; ++column) screen.cell(column, 10) = {uint8_t('0' + column % 10), 0x07};
  std::string expected;
  for (int column = 0; column < columns; ++column) expected += char('0' + column % 10);
  EXPECT_EQ(pc::plainTextLines(screen), expected + "\n");
}

}  // namespace
