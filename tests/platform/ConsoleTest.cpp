/*
 * Drives the console calls and then reads the simulated machine directly: text cells, cursor
 * position and, in mode 13h, the pixels of the video window. The calls take columns and rows from
 * 1 while the machine stores them from 0, so the fixture's helpers convert between the two. The
 * tests compare full 80-character rows, which also catches stray characters, and they count on
 * starting from a blank screen.
 */
#include <gtest/gtest.h>

#include <string>

#include "machine/Font.hpp"
#include "machine/Machine.hpp"
#include "platform/Console.hpp"
#include "tests/support/FreshMachine.hpp"
#include "video/Video.hpp"

namespace {

class ConsoleTest : public pctest::FreshMachineTest {
 protected:
  // Row 1 to 25 of the text screen.
  std::string row(int number) {
    // The text always has 80 characters, trailing blanks included, so what it is compared with
    // must be padded to the same width.
    std::string text;
    for (int column = 0; column < 80; ++column) {
      text += char(pc::machine().vga.textScreen.cell(column, number - 1).character);
    }
    return text;
  }
  // Column first, then row, both from 1, in the order that moveCursor takes them.
  std::pair<int, int> cursor() { return {pc::machine().vga.cursorColumn + 1, pc::machine().vga.cursorRow + 1}; }
  static std::string padded(std::string text) {
    text.resize(80, ' ');
    return text;
  }
};

TEST_F(ConsoleTest, CarriageReturnAndLineFeedAreSeparateMoves) {
  moveCursor(5, 3);
  // "ab" fills columns 5 and 6 of row 3. The bare line feed keeps column 7, where "cd" starts on
  // row 4; only the carriage return brings "ef" back to column 1, leaving the cursor at column 3.
  writeText("ab\ncd\r\nef");
  EXPECT_EQ(row(3), padded("    ab"));
  EXPECT_EQ(row(4), padded("      cd"));
  EXPECT_EQ(row(5), padded("ef"));
  EXPECT_EQ(cursor(), std::make_pair(3, 5));
}

TEST_F(ConsoleTest, WrapsPastTheLastColumnAndScrollsBelowTheLastRow) {
  moveCursor(1, 1);
  writeText("top");
  moveCursor(79, 25);
  // "x" and "y" take columns 79 and 80 of row 25. "z" needs a new line, so the screen scrolls:
  // "xy" moves up to row 24 and "z" stands in column 1 of row 25.
  writeText("xyz");
  EXPECT_EQ(row(24), padded(std::string(78, ' ') + "xy"));
  EXPECT_EQ(row(25), padded("z"));
  EXPECT_EQ(row(1), padded(""));  // "top" scrolled away
  EXPECT_EQ(cursor(), std::make_pair(2, 25));
}

TEST_F(ConsoleTest, MoveCursorIgnoresPositionsOutsideTheWindow) {
  moveCursor(10, 10);
  // The first four pairs each pass one limit by a single step, the last passes both.
  for (auto [column, row] : {std::pair{0, 5}, {81, 5}, {5, 0}, {5, 26}, {-1, -1}}) {
    moveCursor(int16_t(column), int16_t(row));
    EXPECT_EQ(cursor(), std::make_pair(10, 10));
  }
  // The far corner itself is still inside the window.
  moveCursor(80, 25);
  EXPECT_EQ(cursor(), std::make_pair(80, 25));
}

TEST_F(ConsoleTest, PrintTextTakesSixteenBitValues) {
  // 40000 does not fit in a signed 16-bit value; the same bits read as 40000 - 65536 = -25536.
  printText("%d|%u|%s|%d|%u|%%", int16_t(-5), uint16_t(65535), "str", int16_t(40000 - 65536), uint16_t(7));
  EXPECT_EQ(row(1), padded("-5|65535|str|-25536|7|%"));
}

TEST_F(ConsoleTest, PrintTextAtTheEdgesOfItsFormats) {
  struct Case {
    const char* expected;
    // A function for each case, because the calls differ in the number and types of their
    // arguments.
    void (*print)();
  } cases[] = {
      {"-32768 32767 0 65535", [] { printText("%d %d %u %u", -32768, 32767, 0, 65535); }},
      {"a  b", [] { printText("a%s%sb", " ", " "); }},
  };
  for (const Case& c : cases) {
    // Without the reset the second case would print behind the first instead of at the start of
    // row 1.
    pc::resetMachine();
    c.print();
    EXPECT_EQ(row(1), padded(c.expected)) << c.expected;
  }
}

TEST_F(ConsoleTest, ClearTextScreenBlanksInTheAttributeAndHomesTheCursor) {
  pc::machine().console.attribute = 0x1E;
  writeText("hello");
  clearTextScreen();
  EXPECT_EQ(row(1), padded(""));
  // This cell lies far from "hello", so its attribute shows that the clearing reached cells that
  // were never written.
  EXPECT_EQ(pc::machine().vga.textScreen.cell(40, 12).attribute, 0x1E);
  EXPECT_EQ(cursor(), std::make_pair(1, 1));
}

TEST_F(ConsoleTest, CharactersTakeTheTextAttribute) {
  pc::machine().console.attribute = 0x4F;
  writeChar('Q');
  EXPECT_EQ(pc::machine().vga.textScreen.cell(0, 0), (pc::TextCell{'Q', 0x4F}));
}

TEST_F(ConsoleTest, CursorShape) {
  setCursorShape(0);
  EXPECT_FALSE(pc::machine().vga.cursorVisible);
  setCursorShape(2);
  EXPECT_TRUE(pc::machine().vga.cursorVisible);
}

TEST_F(ConsoleTest, BiosOutputInMode13hDrawsGlyphsOnAFortyColumnGrid) {
  ASSERT_EQ(setVideoMode(0x13), 1);
  setBiosTextOutput(true);
  // With 8 by 8 glyphs, column 10 starts at pixel x = 9 * 8 = 72 and row 9 at y = 8 * 8 = 64, the
  // origin used in the index below.
  moveCursor(10, 9);
  writeText("Hi");
  const auto& window = pc::machine().vga.videoWindow;
  for (int i = 0; i < 2; ++i) {
    const pc::Glyph& shape = pc::glyph(uint8_t("Hi"[i]));
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        // The top bit of a glyph byte is its leftmost pixel. Set bits are drawn in color 7, and
        // clear bits leave 0.
        int expected = (shape[y] & (0x80 >> x)) ? 7 : 0;
        EXPECT_EQ(window[(64 + y) * 320 + 72 + 8 * i + x], expected) << "glyph " << i << " at " << x << "," << y;
      }
    }
  }
  int lit = 0;
  // Comparing the count of lit pixels on the whole 320 by 200 screen with the set bits of both
  // glyphs catches anything drawn outside their two cells.
  for (int i = 0; i < 64000; ++i) lit += window[i] != 0;
  int expectedLit = 0;
  for (char c : {'H', 'i'}) {
    for (uint8_t bits : pc::glyph(uint8_t(c))) expectedLit += __builtin_popcount(bits);
  }
  EXPECT_EQ(lit, expectedLit);
  EXPECT_EQ(row(9), padded(""));  // the text screen is not written in this mode
}

TEST_F(ConsoleTest, BiosOutputInTextModeWritesTheTextScreen) {
  setBiosTextOutput(true);
  moveCursor(3, 2);
  writeText("ok\r\n!");
  EXPECT_EQ(row(2), padded("  ok"));
  EXPECT_EQ(row(3), padded("!"));
}

}  // namespace
