// Thin lines in the symbols, checked against the demos' own snapshots: joysketch's
// strokes (one pixel wide) and ball's background dots (single pixels) are drawn at
// 80x25 in 24-bit colour, in 256 colours and in the Linux console's 16, and every cell
// that covers a lit pixel must show it: in a colour that is not the black around it,
// and in 24-bit colour at least a quarter as bright as the pixel (a one-pixel line in a
// cell mixed with its black is a few percent of it).

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/terminal/TerminalPictureEncoder.hpp"
#include "tests/support/ScriptRun.hpp"
#include "tests/support/TerminalGrid.hpp"

namespace {

using pc::TerminalGraphics;
using pc::TerminalProtocol;

pc::ScreenImage imageOf(const pctest::Snapshot& snapshot) {
  pc::ScreenImage image;
  image.width = snapshot.imageWidth;
  image.height = snapshot.imageHeight;
  for (uint32_t pixel : snapshot.image) image.pixels.push_back(0xFF000000u | pixel);
  return image;
}

// joysketch's stick led along three strokes (a diagonal, a level line, a steep one),
// button 1 stepping the colour between them: blue, green, cyan.
std::string strokesScript() {
  std::ostringstream script;
  auto stroke = [&](double x0, double y0, double x1, double y1) {
    for (int i = 0; i <= 200; ++i) {
      script << "stick A " << x0 + (x1 - x0) * i / 200 << " " << y0 + (y1 - y0) * i / 200 << "\nwait 1ms\n";
    }
  };
  stroke(0.1, 0.1, 0.6, 0.9);
  script << "press A1\nwait 1ms\nrelease A1\nwait 1ms\n";
  stroke(0.2, 0.5, 0.9, 0.5);
  script << "press A1\nwait 1ms\nrelease A1\nwait 1ms\n";
  stroke(0.8, 0.1, 0.7, 0.95);
  script << "snap strokes\nkey x\n";
  return script.str();
}

int brightness(uint32_t rgb) { return std::max({rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF}); }

struct Depth {
  const char* name;
  TerminalGraphics graphics;
  bool exact;  // 24-bit: the pixel's colour, not dimmed away
};

const Depth depths[] = {
    {"24-bit", {TerminalProtocol::symbols, pc::SymbolSet::quadrants}, true},
    {"sextants", {TerminalProtocol::symbols, pc::SymbolSet::sextants}, true},
    {"256", {TerminalProtocol::colours256, pc::SymbolSet::quadrants}, false},
    {"console", {TerminalProtocol::colours256, pc::SymbolSet::halfBlocks, true}, false},
};

// The cells of an 80x25 terminal that show no lit pixel under them, as "x,y in cell
// column,row shows ...", at most a few.
std::vector<std::string> lostPixels(const pc::ScreenImage& image, const Depth& depth) {
  const pc::PictureRect cells = pc::pictureCellsIn(80, 25, {});
  pc::TerminalPictureEncoder encoder(depth.graphics);
  std::string out;
  encoder.encode(image, cells, {}, true, out);
  hostparts::TerminalGrid grid(80, 25);
  grid.apply(out);
  EXPECT_EQ(grid.faults(), std::vector<std::string>()) << depth.name;
  std::vector<std::string> lost;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      uint32_t pixel = image.pixels[size_t(y) * image.width + x] & 0xFFFFFF;
      if (pixel == 0) continue;
      // The cell whose share of the screen holds the pixel.
      int column = ((x + 1) * cells.width - 1) / image.width;
      int row = ((y + 1) * cells.height - 1) / image.height;
      const hostparts::GridCell& cell = grid.cell(cells.x + column, cells.y + row);
      // Seen: in a colour at least a quarter as bright (in its highest channel) as the
      // pixel, not mixed away into the black around it; with fewer colours, in any
      // colour but black.
      bool shown = false;
      for (hostparts::GridRgb colour : cell.shown()) {
        shown = shown || (depth.exact ? 4 * brightness(colour) >= brightness(pixel) : colour != 0);
      }
      if (!shown && lost.size() < 5) {
        std::ostringstream text;
        text << x << "," << y << " (" << std::hex << pixel << std::dec << ") in cell " << column << "," << row
             << " shows";
        for (hostparts::GridRgb colour : cell.shown()) text << " " << std::hex << colour;
        lost.push_back(text.str());
      }
    }
  }
  return lost;
}

TEST(TerminalSymbolsTest, JoysketchsStrokesShowInEveryColourDepth) {
  pctest::ScriptRun run = pctest::runDemo("joysketch", strokesScript());
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  pctest::Snapshot strokes = run.snapshot("strokes");
  ASSERT_GT(strokes.pixelsOfColour(1).size(), 100u);
  ASSERT_GT(strokes.pixelsOfColour(2).size(), 100u);
  ASSERT_GT(strokes.pixelsOfColour(3).size(), 100u);
  pc::ScreenImage image = imageOf(strokes);
  for (const Depth& depth : depths) EXPECT_EQ(lostPixels(image, depth), std::vector<std::string>()) << depth.name;
}

TEST(TerminalSymbolsTest, BallsBackgroundDotsShowInEveryColourDepth) {
  pctest::ScriptRun run = pctest::runDemo("ball", "wait 1ms\nsnap dots\nkey a\nwait 1ms\nkey b\n");
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  pctest::Snapshot dots = run.snapshot("dots");
  ASSERT_GT(dots.litPixels().size(), 150u);  // the dots and the ball
  pc::ScreenImage image = imageOf(dots);
  for (const Depth& depth : depths) EXPECT_EQ(lostPixels(image, depth), std::vector<std::string>()) << depth.name;
}

}  // namespace
