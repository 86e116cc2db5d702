#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "hosts/terminal/TerminalPictureEncoder.hpp"
#include "tests/support/PictureRectPrinting.hpp"
#include "tests/support/TerminalGrid.hpp"

namespace {

using hostparts::TerminalGrid;
using pc::PictureRect;
using pc::ScreenImage;
using pc::TerminalProtocol;
using Strings = std::vector<std::string>;

constexpr pc::Rgb32 skyBlue = 0xFF55AAFF;
const PictureRect block{6, 0, 67, 25};  // the picture's cells in an 80x25 terminal

ScreenImage uniformImage(pc::Rgb32 colour) {
  ScreenImage image;
  image.width = 320;
  image.height = 200;
  image.pixels.assign(size_t(image.width) * image.height, colour);
  return image;
}

std::string encoded(pc::TerminalPictureEncoder& encoder, const ScreenImage& image, bool whole,
                    const PictureRect& cells = block, pc::CellPixels cell = {}) {
  std::string out;
  encoder.encode(image, cells, cell, whole, out);
  return out;
}

// The rows of the written cells, as "column,row" lists them.
std::set<int> rowsOf(const Strings& cells) {
  std::set<int> rows;
  for (const std::string& cell : cells) rows.insert(std::stoi(cell.substr(cell.find(',') + 1)));
  return rows;
}

// Every colour that the output sets, as "R;G;B" (24-bit) or "N" (256 colours).
std::set<std::string> coloursSet(const std::string& out, const char* form) {
  std::set<std::string> colours;
  std::regex colour(form);
  for (auto match = std::sregex_iterator(out.begin(), out.end(), colour); match != std::sregex_iterator(); ++match) {
    colours.insert((*match)[2]);
  }
  return colours;
}

TEST(TerminalPictureEncoderTest, SymbolsFillThePicturesCellsInTheDacColour) {
  pc::TerminalPictureEncoder encoder({TerminalProtocol::symbols, pc::SymbolSet::quadrants});
  std::string out = encoded(encoder, uniformImage(skyBlue), true);
  EXPECT_EQ(out.substr(0, 8), "\x1b[0m\x1b[2J");
  TerminalGrid grid(80, 25);
  grid.apply(out);
  EXPECT_EQ(grid.faults(), Strings());
  std::set<std::string> written(grid.written().begin(), grid.written().end());
  std::set<std::string> expected;
  for (int row = 0; row < 25; ++row) {
    for (int column = 6; column < 73; ++column) expected.insert(std::to_string(column) + "," + std::to_string(row));
  }
  EXPECT_EQ(written, expected);
  // A uniform picture is all background (the foreground of a blank matters not).
  EXPECT_EQ(coloursSet(out, "(48);2;(\\d+;\\d+;\\d+)"), std::set<std::string>{"85;170;255"});
}

TEST(TerminalPictureEncoderTest, SymbolsSendOnlyTheRowsThatChanged) {
  pc::TerminalPictureEncoder encoder({TerminalProtocol::symbols, pc::SymbolSet::quadrants});
  ScreenImage image = uniformImage(0xFF000000);
  TerminalGrid grid(80, 25);
  grid.apply(encoded(encoder, image, true));

  grid.apply(encoded(encoder, image, false));
  EXPECT_EQ(grid.written(), Strings()) << "an unchanged frame sends no row";

  // Screen rows 80 to 87 are the eighth 8-pixel band, so the picture's row 10.
  for (int y = 80; y < 88; ++y) {
    for (int x = 100; x < 200; ++x) image.pixels[size_t(y) * 320 + x] = 0xFFFF5555;
  }
  grid.apply(encoded(encoder, image, false));
  EXPECT_EQ(grid.faults(), Strings());
  EXPECT_EQ(rowsOf(grid.written()), std::set<int>{10});

  grid.apply(encoded(encoder, image, true));
  EXPECT_EQ(rowsOf(grid.written()).size(), 25u) << "a whole frame sends every row";
  // Another place (the terminal was resized) draws everything there, after clearing.
  std::string moved = encoded(encoder, image, false, {8, 0, 64, 24});
  EXPECT_EQ(moved.substr(0, 8), "\x1b[0m\x1b[2J");
  TerminalGrid smaller(80, 24);
  smaller.apply(moved);
  EXPECT_EQ(smaller.faults(), Strings());
  EXPECT_EQ(rowsOf(smaller.written()).size(), 24u);
}

// The rows converted again for a change show what a conversion of the whole frame
// shows, cell for cell.
TEST(TerminalPictureEncoderTest, ABandOfChangedRowsShowsWhatTheWholeFrameWould) {
  ScreenImage before = uniformImage(0xFF000000);
  for (int i = 0; i < 400; ++i) before.pixels[size_t(i * 157 % 64000)] = 0xFF55FF55;
  ScreenImage after = before;
  for (int y = 60; y < 75; ++y) {
    for (int x = 30 + y; x < 50 + y; ++x) after.pixels[size_t(y) * 320 + x] = 0xFFFFFF55;
  }
  for (TerminalProtocol protocol : {TerminalProtocol::symbols, TerminalProtocol::colours256}) {
    pc::TerminalPictureEncoder stepping({protocol, pc::SymbolSet::quadrants});
    TerminalGrid stepped(80, 25);
    stepped.apply(encoded(stepping, before, true));
    stepped.apply(encoded(stepping, after, false));
    EXPECT_EQ(rowsOf(stepped.written()), (std::set<int>{7, 8, 9})) << pc::nameOf(protocol);
    pc::TerminalPictureEncoder whole({protocol, pc::SymbolSet::quadrants});
    TerminalGrid drawn(80, 25);
    drawn.apply(encoded(whole, after, true));
    for (int row = 0; row < 25; ++row) {
      for (int column = 0; column < 80; ++column) {
        EXPECT_EQ(stepped.cell(column, row).character, drawn.cell(column, row).character)
            << pc::nameOf(protocol) << " cell " << column << "," << row;
      }
    }
  }
}

// One of chafa's threads for each 2000 cells, one at least, half the cores at most: at
// every size the picture takes, not only the first (a terminal resized from 80x25 to
// 160x50 and back).
TEST(TerminalPictureEncoderTest, ChafasThreadsFollowThePicturesSize) {
  pc::TerminalPictureEncoder encoder({TerminalProtocol::symbols, pc::SymbolSet::quadrants});
  const int most = std::max(1, int(std::thread::hardware_concurrency()) / 2);
  struct Size {
    PictureRect cells;
    int threads;
  } sizes[] = {{block, 1}, {{13, 0, 133, 50}, std::min(3, most)}, {{30, 0, 179, 67}, std::min(5, most)}, {block, 1}};
  for (const Size& size : sizes) {
    encoded(encoder, uniformImage(skyBlue), true, size.cells);
    EXPECT_EQ(chafa_get_n_threads(), size.threads) << size.cells.width << "x" << size.cells.height;
  }
}

TEST(TerminalPictureEncoderTest, TwoHundredFiftySixColoursUseNoOthers) {
  pc::TerminalPictureEncoder encoder({TerminalProtocol::colours256, pc::SymbolSet::halfBlocks});
  ScreenImage image = uniformImage(0xFF0000AA);
  for (int x = 0; x < 320; ++x) image.pixels[size_t(100) * 320 + x] = 0xFFFFFF55;
  std::string out = encoded(encoder, image, true);
  EXPECT_EQ(coloursSet(out, "(38|48);2;(\\d+;\\d+;\\d+)"), std::set<std::string>());
  std::set<std::string> backgrounds = coloursSet(out, "(48);5;(\\d+)");
  EXPECT_FALSE(backgrounds.empty());
  for (const std::string& index : backgrounds) EXPECT_GE(std::stoi(index), 16) << "a system colour";
  TerminalGrid grid(80, 25);
  grid.apply(out);
  EXPECT_EQ(grid.faults(), Strings());
}

TEST(TerminalPictureEncoderTest, ImagesArePlacedAtTheBlocksCorner) {
  const std::string kittyStart = "\x1b_Ga=T,q=2,i=1,f=24,o=z,s=603,v=475,c=67,r=25,C=1,m=1;";
  struct Case {
    TerminalProtocol protocol;
    pc::CellPixels cell;
    std::string start;  // after the clearing and the move
    std::string end;
    std::string nextStart;  // the next frame's (all changed), drawn over this one
    std::string nextEnd;
  } cases[] = {
      {TerminalProtocol::sixel, {8, 16}, "\x1bP", "\x1b\\", "\x1bP", "\x1b\\"},
      {TerminalProtocol::sixel, {}, "\x1bP", "\x1b\\", "\x1bP", "\x1b\\"},
      // kitty: the other id, and the image before deleted once the new one is placed.
      {TerminalProtocol::kitty, {}, kittyStart, "\x1b\\", "\x1b_Ga=T,q=2,i=2,", "\x1b_Ga=d,d=I,q=2,i=1\x1b\\"},
      {TerminalProtocol::kitty, {10, 20}, kittyStart, "\x1b\\", "\x1b_Ga=T,q=2,i=2,", "\x1b_Ga=d,d=I,q=2,i=1\x1b\\"},
  };
  for (const auto& c : cases) {
    pc::TerminalPictureEncoder encoder({c.protocol, pc::SymbolSet::quadrants});
    std::string out = encoded(encoder, uniformImage(skyBlue), true, block, c.cell);
    std::string clearing = encoder.clearing();
    ASSERT_EQ(out.substr(0, clearing.size()), clearing);
    std::string placed = out.substr(clearing.size());
    EXPECT_EQ(placed.substr(0, 6 + c.start.size()), "\x1b[1;7H" + c.start) << pc::nameOf(c.protocol);
    ASSERT_GE(placed.size(), c.end.size());
    EXPECT_EQ(placed.substr(placed.size() - c.end.size()), c.end) << pc::nameOf(c.protocol);
    std::string next = encoded(encoder, uniformImage(0xFFFF5555), false, block, c.cell);
    EXPECT_EQ(next.substr(0, 6 + c.nextStart.size()), "\x1b[1;7H" + c.nextStart) << pc::nameOf(c.protocol);
    ASSERT_GE(next.size(), c.nextEnd.size());
    EXPECT_EQ(next.substr(next.size() - c.nextEnd.size()), c.nextEnd) << pc::nameOf(c.protocol);
  }
}

TEST(TerminalPictureEncoderTest, PixelsSentForEachProtocol) {
  struct Case {
    TerminalProtocol protocol;
    pc::CellPixels cell;
    PictureRect pixels;
  } cases[] = {
      {TerminalProtocol::symbols, {}, {0, 0, 536, 200}},
      {TerminalProtocol::colours256, {9, 18}, {0, 0, 536, 200}},
      {TerminalProtocol::sixel, {9, 18}, {0, 0, 603, 450}},
      {TerminalProtocol::sixel, {}, {0, 0, 670, 500}},  // cells taken as 10x20
      {TerminalProtocol::kitty, {9, 18}, {0, 0, 603, 450}},
      {TerminalProtocol::kitty, {}, {0, 0, 603, 475}},  // at most 640x480
      {TerminalProtocol::kitty, {30, 60}, {0, 0, 603, 475}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pc::TerminalPictureEncoder::pixelsFor(c.protocol, block, c.cell), c.pixels) << pc::nameOf(c.protocol);
  }
}

}  // namespace

namespace {

// Whatever size a terminal says it has, the picture takes no more pixels than a few
// times the screen's (its memory bounded), and each protocol draws it: a cell of the
// smallest plausible size, a terminal of 65535 cells a side, a pane of 20x6.
TEST(TerminalPictureEncoderTest, ThePictureStaysBoundedInAnyTerminal) {
  struct Case {
    int columns;
    int rows;
    pc::CellPixels cell;
  } cases[] = {
      {65535, 65535, {}}, {65535, 65535, {256, 512}}, {10000, 10000, {4, 6}}, {20, 6, {4, 6}}, {1, 1, {}},
  };
  for (TerminalProtocol protocol :
       {TerminalProtocol::symbols, TerminalProtocol::colours256, TerminalProtocol::sixel, TerminalProtocol::kitty}) {
    for (const auto& c : cases) {
      PictureRect most = pc::TerminalPictureEncoder::mostCells(protocol, c.cell);
      PictureRect cells = pc::pictureCellsWithin(c.columns, c.rows, c.cell, most.width, most.height);
      PictureRect pixels = pc::TerminalPictureEncoder::pixelsFor(protocol, cells, c.cell);
      SCOPED_TRACE(std::string(pc::nameOf(protocol)) + " in " + std::to_string(c.columns) + "x" +
                   std::to_string(c.rows));
      EXPECT_LE(int64_t(pixels.width) * pixels.height, int64_t(2560) * 1920);
      EXPECT_GE(cells.x, 0);
      EXPECT_LE(cells.x + cells.width, c.columns);
      if (c.columns <= 100) {  // the drawing itself, where it is quick
        pc::TerminalPictureEncoder encoder({protocol, pc::SymbolSet::quadrants});
        EXPECT_FALSE(encoded(encoder, uniformImage(skyBlue), true, cells, c.cell).empty());
      }
    }
  }
}

TEST(TerminalPictureEncoderTest, SixelKeepsWithinTheLimitTheTerminalTells) {
  // xterm as a VT340 at 200x60 with cells of 10x20: 1000x780 at most.
  PictureRect most = pc::TerminalPictureEncoder::mostCells(TerminalProtocol::sixel, {10, 20}, 1000, 780);
  PictureRect cells = pc::pictureCellsWithin(200, 59, {10, 20}, most.width, most.height);
  PictureRect pixels = pc::TerminalPictureEncoder::pixelsFor(TerminalProtocol::sixel, cells, {10, 20});
  EXPECT_EQ(pixels, (PictureRect{0, 0, 1000, 760}));
  EXPECT_EQ(cells, (PictureRect{50, 10, 100, 38}));
}

}  // namespace

namespace {

// The Linux console's 16 colours are the CGA's, as the DAC's first 16 are: figure's
// blue, green and red lines and ball's yellow arrive as the console's own blue, green,
// red and bright yellow (they turned grey as mixtures of 256 colours).
// The console shows its 16 colours in front, 8 behind: bright backgrounds (SGR 100-107)
// are not among them, so a bright colour is a foreground (bold, or 90-97).
TEST(TerminalPictureEncoderTest, TheLinuxConsoleGetsItsOwnSixteenColoursAndNoBrightBackgrounds) {
  pc::TerminalGraphics console{TerminalProtocol::colours256, pc::SymbolSet::halfBlocks, true};
  for (pc::Rgb32 colour : {0xFF0000AAu, 0xFF00AA00u, 0xFFAA0000u, 0xFFFFFF55u, 0xFF555555u, 0xFFFFFFFFu}) {
    pc::TerminalPictureEncoder encoder(console);
    std::string out = encoded(encoder, uniformImage(colour), true);
    std::regex parameters("\x1b\\[([0-9;]+)m");
    for (auto match = std::sregex_iterator(out.begin(), out.end(), parameters); match != std::sregex_iterator();
         ++match) {
      std::string text = (*match)[1];
      for (size_t at = 0; at <= text.size();) {
        size_t end = std::min(text.find(';', at), text.size());
        int n = std::stoi(text.substr(at, end - at));
        at = end + 1;
        EXPECT_TRUE(n <= 1 || n == 7 || (n >= 30 && n <= 47) || (n >= 90 && n <= 97)) << "SGR " << n;
      }
    }
    TerminalGrid grid(80, 25);
    grid.apply(out);
    EXPECT_EQ(grid.faults(), Strings());
    std::set<hostparts::GridRgb> shown;
    for (int column = block.x; column < block.x + block.width; ++column) {
      for (hostparts::GridRgb c : grid.cell(column, 10).shown()) shown.insert(c);
    }
    EXPECT_EQ(shown, std::set<hostparts::GridRgb>{colour & 0xFFFFFF}) << std::hex << colour;
  }
}

}  // namespace
