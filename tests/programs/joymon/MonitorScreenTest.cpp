// joymon's live rows drawn on a fresh machine's text screen.

#include <gtest/gtest.h>

#include <string>

#include "joystick/Joystick.hpp"
#include "machine/Machine.hpp"
#include "programs/joymon/MonitorScreen.hpp"
#include "tests/support/FreshMachine.hpp"

namespace {

// Rows count from 1 here, while cell and the cursor fields count from 0. Only characters are
// collected, so colours are not checked.
std::string textRow(int row) {
  std::string text;
  for (int column = 0; column < pc::TextScreen::columns; ++column) {
    text += char(pc::machine().vga.textScreen.cell(column, row - 1).character);
  }
  return text;
}

std::string row(const std::string& text) { return text + std::string(80 - text.size(), ' '); }

struct PositionsCase {
  uint16_t aX, aY, bX, bY;
  const char* shown[4];
};

class ShowPositions : public pctest::FreshMachineTestWithParam<PositionsCase> {};

// The cursor starts far from the rows, so showPositions has to place it itself. It must leave it
// at column 0 of row 5, counted from 0, which is where the button lines begin.
TEST_P(ShowPositions, ShowsEachValueAsSigned16BitFollowedByTwoSpaces) {
  const PositionsCase& c = GetParam();
  joyAX = c.aX;
  joyAY = c.aY;
  joyBX = c.bX;
  joyBY = c.bY;
  pc::machine().vga.cursorColumn = 40;
  pc::machine().vga.cursorRow = 20;

  showPositions();

  const char* axes[4] = {"A - X", "A - Y", "B - X", "B - Y"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(textRow(i + 1), row(std::string("Joystick ") + axes[i] + " Axis = " + c.shown[i] + "  "));
  }
  EXPECT_EQ(textRow(5), row(""));
  EXPECT_EQ(pc::machine().vga.cursorColumn, 0);
  EXPECT_EQ(pc::machine().vga.cursorRow, 5);
}

// Values from 32768 up come out less 65536: 40000 is shown as -25536 and 65535 as -1.
INSTANTIATE_TEST_SUITE_P(Cases, ShowPositions,
                         ::testing::Values(PositionsCase{0, 1, 500, 1000, {"0", "1", "500", "1000"}},
                                           PositionsCase{
                                               32767, 32768, 65535, 40000, {"32767", "-32768", "-1", "-25536"}}));

using ShowButtons = pctest::FreshMachineTest;

// Steps through all 16 combinations of bits 4 to 7, where a set bit means held, the reverse of the
// port's own bits. Bit 4 + i belongs to line i: with held at 0x90 the first and last lines show
// and the middle two are blank.
TEST_F(ShowButtons, WritesEachHeldButtonsLineAndBlanksTheOthers) {
  const std::string lines[4] = {"Button 1 on Joystick A pressed.", "Button 2 on Joystick A pressed.",
                                "Button 1 on Joystick B pressed.", "Button 2 on Joystick B pressed."};
  for (unsigned held = 0; held < 256; held += 0x10) {
    // Start from every line shown, so that a blank has something to cover.
    pc::machine().vga.textScreen.clear(7);
    pc::machine().vga.cursorColumn = 0;
    pc::machine().vga.cursorRow = 5;
    showButtons(0xF0);
    // The call above left the cursor at row 9, so it goes back to row 5 for the second call to
    // draw over the same four lines.
    pc::machine().vga.cursorColumn = 0;
    pc::machine().vga.cursorRow = 5;

    showButtons(uint8_t(held | 0x0F));  // bits 0-3 play no part

    for (int i = 0; i < 4; ++i) {
      bool shown = (held & (0x10u << i)) != 0;
      EXPECT_EQ(textRow(6 + i), row(shown ? lines[i] : "")) << "held " << held << ", line " << i;
    }
    EXPECT_EQ(pc::machine().vga.cursorColumn, 0);
    EXPECT_EQ(pc::machine().vga.cursorRow, 9);
  }
}

}  // namespace
