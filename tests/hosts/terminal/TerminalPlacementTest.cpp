/*
 * Checks the arithmetic that lays a 4:3 picture over a terminal's character cells, and the mouse
 * state that turns reports on those cells into a joystick reading. Placement takes the terminal's
 * size in cells and a cell's size in pixels and gives a block of cells; a mouse cell is then
 * measured against such a block to give a position from 0 to 1 on each axis. The placement tests
 * are independent calls, while TerminalMouse carries position and buttons from one take to later
 * readings, so the order of calls in its tests matters.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <vector>

#include "hosts/terminal/TerminalMouse.hpp"
#include "hosts/terminal/TerminalPlacement.hpp"
#include "tests/support/PictureRectPrinting.hpp"

namespace {

using pc::CellPixels;
using pc::MouseReport;
using pc::PictureRect;
using Button = MouseReport::Button;

TEST(TerminalPlacementTest, PictureCellsInTerminalsOfKnownSizes) {
  struct Case {
    int columns;
    int rows;
    CellPixels cell;
    PictureRect cells;
  } cases[] = {
      {80, 25, {}, {6, 0, 67, 25}},  // cells taken as twice as tall as wide
      {80, 24, {}, {8, 0, 64, 24}},       {160, 50, {}, {13, 0, 133, 50}},
      {240, 67, {}, {30, 0, 179, 67}},    {40, 10, {}, {6, 0, 27, 10}},
      {40, 50, {}, {0, 17, 40, 15}},                                            // tall: the width limits
      {80, 24, {6, 13}, {5, 0, 69, 24}},                                        // xterm's default font
      {80, 24, {10, 20}, {8, 0, 64, 24}}, {80, 25, {10, 10}, {23, 0, 33, 25}},  // square cells
      {80, 25, {0, 16}, {6, 0, 67, 25}},                                        // half a size is none
      {1, 1, {}, {0, 0, 1, 1}},           {0, 0, {}, {0, 0, 1, 1}},             // never empty
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pc::pictureCellsIn(c.columns, c.rows, c.cell), c.cells) << c.columns << "x" << c.rows;
  }
}

// For every terminal: the picture lies inside it, centred, fills it on one side, and is
// 4:3 in pixels to within the rounding of one cell.
TEST(TerminalPlacementTest, PictureIsTheLargestCentredFourByThreeBlockInAnyTerminal) {
  // An unknown size, a tall cell and a square one, since the cell's shape helps decide whether the
  // width or the height limits the picture.
  for (CellPixels cell : {CellPixels{}, CellPixels{7, 15}, CellPixels{9, 9}}) {
    // Only the ratio of the sides matters to the shape, so 1 by 2 stands for a cell of unknown
    // size.
    double cellWidth = cell.known() ? cell.width : 1;
    double cellHeight = cell.known() ? cell.height : 2;
    for (int columns = 1; columns <= 300; ++columns) {
      for (int rows = 1; rows <= 100; ++rows) {
        PictureRect cells = pc::pictureCellsIn(columns, rows, cell);
        SCOPED_TRACE(::testing::Message() << columns << "x" << rows << " cells " << cell.width << "x" << cell.height);
        ASSERT_GE(cells.x, 0);
        ASSERT_GE(cells.y, 0);
        ASSERT_LE(cells.x + cells.width, columns);
        ASSERT_LE(cells.y + cells.height, rows);
        // An odd remainder cannot be split evenly, so the two margins may differ by one cell, as 6
        // and 7 do around 67 columns of 80.
        ASSERT_LE(std::abs(cells.x - (columns - cells.x - cells.width)), 1);
        ASSERT_LE(std::abs(cells.y - (rows - cells.y - cells.height)), 1);
        ASSERT_TRUE(cells.width == columns || cells.height == rows);
        // A side is at least one cell even where 4:3 asks for less: one column of 1 by 2 cells
        // asks for 0.375 of a row and still gets a whole one, so the ratio cannot hold.
        if (cells.width == 1 || cells.height == 1) continue;  // too small for a shape
        double width = cells.width * cellWidth;
        double height = cells.height * cellHeight;
        // The side that does not fill the terminal was rounded to the nearest cell.
        bool widthRounded = std::abs(width - height * 4 / 3) <= cellWidth / 2 + 1e-9;
        // Ties make the small allowance necessary: 4 columns of 1 by 2 cells ask for 1.5 rows, and
        // either neighbour is then exactly half a cell away, where floating-point error could tip
        // the comparison.
        bool heightRounded = std::abs(height - width * 3 / 4) <= cellHeight / 2 + 1e-9;
        // A side that stops short of the terminal must be the one derived from the other. Where
        // both sides fill it, either may have been rounded, so the last check accepts one of the
        // two.
        if (cells.width < columns) {
          ASSERT_TRUE(widthRounded);
        }
        if (cells.height < rows) {
          ASSERT_TRUE(heightRounded);
        }
        ASSERT_TRUE(widthRounded || heightRounded);
      }
    }
  }
}

// Mouse cells count from 1 and the block's from 0, and the last cell must reach 1.0, so the
// divisor is the size less one: column 40 gives (40 - 1 - 6) / 66 = 0.5. Cells outside the block
// are clamped to its nearest edge.
TEST(TerminalPlacementTest, MouseCellsAsStickPositions) {
  PictureRect cells{6, 0, 67, 25};
  struct Case {
    int column;
    int row;
    double x;
    double y;
  } cases[] = {
      {7, 1, 0.0, 0.0},   {73, 25, 1.0, 1.0}, {40, 13, 0.5, 0.5}, {1, 1, 0.0, 0.0},  // left of the picture: its edge
      {80, 30, 1.0, 1.0},
  };
  for (const auto& c : cases) {
    pc::PicturePosition at = pc::positionOnCells(cells, c.column, c.row);
    EXPECT_DOUBLE_EQ(at.x, c.x) << c.column;
    EXPECT_DOUBLE_EQ(at.y, c.y) << c.row;
  }
}

TEST(TerminalMouseTest, ReportsMoveTheStickAndPressItsButtons) {
  const PictureRect textScreen{0, 0, 80, 25};
  pc::TerminalMouse mouse;
  uint64_t turn = 0;
  // Each reading here is given a new turn number, so no button is held over merely because the
  // turn is the same.
  pc::StickReading start = mouse.reading(turn++);
  EXPECT_TRUE(start.attached);
  EXPECT_DOUBLE_EQ(start.x, 0.5);
  EXPECT_DOUBLE_EQ(start.y, 0.5);

  mouse.take({{1, 25, Button::none, false, true}}, textScreen);
  pc::StickReading moved = mouse.reading(turn++);
  EXPECT_DOUBLE_EQ(moved.x, 0.0);
  EXPECT_DOUBLE_EQ(moved.y, 1.0);
  EXPECT_FALSE(moved.button1);

  // Pressed, dragged, and right-clicked: each reading sees the buttons as they stand.
  mouse.take({{80, 1, Button::left, false, false}, {41, 13, Button::left, false, true}}, textScreen);
  pc::StickReading dragged = mouse.reading(turn++);
  EXPECT_TRUE(dragged.button1);
  EXPECT_FALSE(dragged.button2);
  // The last report of the batch sets the position: column 41 of 80 is 40 / 79, just past the
  // middle, and not the far right where the press was.
  EXPECT_DOUBLE_EQ(dragged.x, 40.0 / 79);
  EXPECT_DOUBLE_EQ(dragged.y, 0.5);
  // The left press was already shown in an earlier turn, so its release takes effect at once.
  mouse.take({{41, 13, Button::left, true, false}, {41, 13, Button::right, false, false}}, textScreen);
  pc::StickReading swapped = mouse.reading(turn++);
  EXPECT_FALSE(swapped.button1);
  EXPECT_TRUE(swapped.button2);
  // The wheel and the middle button are no buttons of the stick.
  mouse.take({{41, 13, Button::right, true, false},
              {41, 13, Button::wheel, false, false},
              {41, 13, Button::middle, false, false}},
             textScreen);
  pc::StickReading none = mouse.reading(turn++);
  EXPECT_FALSE(none.button1);
  EXPECT_FALSE(none.button2);
}

TEST(TerminalMouseTest, AClickWithinOneBatchIsHeldUntilTheDemosNextTurn) {
  pc::TerminalMouse mouse;
  mouse.take({{5, 5, Button::left, false, false},
              {5, 5, Button::left, true, false},
              {6, 5, Button::right, false, false},
              {6, 5, Button::right, true, false}},
             {0, 0, 80, 25});
  // Reading does not use up the click: it stays for as long as the turn number is the same,
  // however often the stick is read, and goes when the number changes.
  for (int reading = 0; reading < 3; ++reading) {
    pc::StickReading sameTurn = mouse.reading(7);
    EXPECT_TRUE(sameTurn.button1) << "reading " << reading << " in the turn that first showed the click";
    EXPECT_TRUE(sameTurn.button2);
  }
  pc::StickReading nextTurn = mouse.reading(8);
  EXPECT_FALSE(nextTurn.button1);
  EXPECT_FALSE(nextTurn.button2);
  // A press still held is not let go by the turns.
  mouse.take({{5, 5, Button::left, false, false}}, {0, 0, 80, 25});
  EXPECT_TRUE(mouse.reading(9).button1);
  EXPECT_TRUE(mouse.reading(10).button1);
  mouse.take({{5, 5, Button::left, true, false}}, {0, 0, 80, 25});
  // This press has been seen in turns 9 and 10, so nothing needs to be held once it is released.
  EXPECT_FALSE(mouse.reading(11).button1);
}

}  // namespace

namespace {

// The accepted range is 4 to 256 wide and 6 to 512 tall, ends included. One side out of range
// makes the whole size unknown: 3x20 is refused although 20 alone would do.
TEST(TerminalPlacementTest, CellSizesNoFontHasAreUnknown) {
  struct Case {
    long width;
    long height;
    CellPixels cell;
  } cases[] = {
      {10, 20, {10, 20}}, {4, 6, {4, 6}}, {256, 512, {256, 512}}, {10, 1, {}},         {3, 20, {}}, {10, 5, {}},
      {257, 20, {}},      {10, 513, {}},  {99999, 99999, {}},     {65535, 999999, {}}, {0, 0, {}},  {-10, 20, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(pc::plausibleCell(c.width, c.height), c.cell) << c.width << "x" << c.height;
}

// The bound limits the block's size but not its place. In 1000x1000 cells, 320 columns at 1 by 2
// units need 120 rows, and the margins are counted from the full terminal: (1000 - 320) / 2 = 340
// and (1000 - 120) / 2 = 440.
TEST(TerminalPlacementTest, APictureOfBoundedCellsIsCentredInTheWholeTerminal) {
  struct Case {
    int columns;
    int rows;
    int mostColumns;
    int mostRows;
    PictureRect cells;
  } cases[] = {
      {80, 25, 320, 240, {6, 0, 67, 25}},            // within the bound: as without it
      {1000, 1000, 320, 240, {340, 440, 320, 120}},  // the bound's block, centred
      {65535, 10, 320, 240, {32754, 0, 27, 10}},     // a row's worth
      {100, 100, 0, 0, {49, 49, 1, 1}},              // never empty
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pc::pictureCellsWithin(c.columns, c.rows, {}, c.mostColumns, c.mostRows), c.cells)
        << c.columns << "x" << c.rows;
  }
}

}  // namespace
