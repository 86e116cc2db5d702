// The line and circle routines of primdirect and primitives, drawn into a fresh
// machine's video window and read back as the points they lit. primdirect draws
// what primitives draws, its stores written straight into video memory rather than
// through the video module: the two are tested side by side, here, since most cases
// hold for both and some compare them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "machine/Machine.hpp"
#include "platform/Random.hpp"
#include "programs/primdirect/DirectDrawing.hpp"
#include "programs/primitives/PrimitiveDrawing.hpp"
#include "tests/support/FreshMachine.hpp"
#include "tests/support/ScriptRun.hpp"

namespace {

using pctest::Point;

struct Program {
  const char* name;
  void (*drawLine)(int16_t, int16_t, int16_t, int16_t, int16_t);
  void (*drawCircle)(int16_t, int16_t, int16_t, int16_t);
};

void PrintTo(const Program& program, std::ostream* out) { *out << program.name; }

const Program programs[] = {
    {"primdirect", primdirect::drawLine, primdirect::drawCircle},
    {"primitives", primitives::drawLine, primitives::drawCircle},
};

// The point of a window offset: offsets from 64000 on give rows from 200 down.
Point pointAt(uint16_t offset) { return {offset % 320, offset / 320}; }

// Every byte of the whole video window that is not 0, in offset order.
std::vector<Point> litPoints() {
  std::vector<Point> points;
  const auto& window = pc::machine().vga.videoWindow;
  for (size_t i = 0; i < window.size(); ++i) {
    if (window[i] != 0) points.push_back(pointAt(uint16_t(i)));
  }
  return points;
}

uint8_t byteAt(int x, int y) { return pc::machine().vga.videoWindow[uint16_t(y * 320 + x)]; }

std::vector<Point> sorted(std::vector<Point> points) {
  std::sort(points.begin(), points.end());
  points.erase(std::unique(points.begin(), points.end()), points.end());
  return points;
}

std::string describe(const std::vector<Point>& points) {
  std::string text;
  for (const Point& p : points) text += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ") ";
  return text;
}

struct LineCase {
  int16_t x1, y1, x2, y2;
  std::vector<Point> pixels;
};

// Lines on the screen, the same in both programs.
const std::vector<LineCase> screenLines = {
    // Steep: ten additions of the single-precision 0.3 stay just below 3.
    {0, 0, 3, 10, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 4}, {1, 5}, {1, 6}, {2, 7}, {2, 8}, {2, 9}, {2, 10}}},
    {0, 0, 10, 3, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 1}, {5, 1}, {6, 1}, {7, 2}, {8, 2}, {9, 2}, {10, 2}}},
    // Equal differences take the shallow branch.
    {0, 0, 4, 4, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}},
    {0, 0, 0, 5, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}}},
    {319, 0, 319, 3, {{319, 0}, {319, 1}, {319, 2}, {319, 3}}},
    {0, 199, 2, 199, {{0, 199}, {1, 199}, {2, 199}}},
    {5, 5, 5, 5, {{5, 5}}},
    {319, 199, 319, 199, {{319, 199}}},
};

class LineAndCircleDrawing : public pctest::FreshMachineTestWithParam<Program> {};

INSTANTIATE_TEST_SUITE_P(BothPrograms, LineAndCircleDrawing, testing::ValuesIn(programs),
                         [](const testing::TestParamInfo<Program>& info) { return std::string(info.param.name); });

TEST_P(LineAndCircleDrawing, LinesLightExactlyTheirPixelsInEitherOrder) {
  for (const LineCase& line : screenLines) {
    for (bool reversed : {false, true}) {
      SCOPED_TRACE(testing::Message() << "(" << line.x1 << "," << line.y1 << ")-(" << line.x2 << "," << line.y2 << ")"
                                      << (reversed ? " reversed" : ""));
      pc::resetMachine();
      if (reversed) {
        GetParam().drawLine(line.x2, line.y2, line.x1, line.y1, 9);
      } else {
        GetParam().drawLine(line.x1, line.y1, line.x2, line.y2, 9);
      }
      EXPECT_EQ(describe(litPoints()), describe(sorted(line.pixels)));
    }
  }
}

TEST_P(LineAndCircleDrawing, DiagonalAcrossTheScreenHasOnePixelPerColumn) {
  for (bool reversed : {false, true}) {
    SCOPED_TRACE(reversed ? "from (0, 0)" : "from (319, 199)");
    pc::resetMachine();
    if (reversed) {
      GetParam().drawLine(0, 0, 319, 199, 9);
    } else {
      GetParam().drawLine(319, 199, 0, 0, 9);
    }
    std::vector<Point> points = litPoints();
    ASSERT_EQ(points.size(), 320u);
    std::vector<int> rowOfColumn(320, -1);
    for (const Point& p : points) rowOfColumn[p.x] = p.y;
    EXPECT_EQ(rowOfColumn[0], 0);
    EXPECT_EQ(rowOfColumn[319], 199);
    for (int x = 1; x < 320; ++x) {
      int step = rowOfColumn[x] - rowOfColumn[x - 1];
      EXPECT_TRUE(step == 0 || step == 1) << "column " << x;
    }
  }
}

TEST_P(LineAndCircleDrawing, StoresTheLowByteOfTheColour) {
  GetParam().drawLine(0, 0, 3, 0, 0x1FF);
  GetParam().drawLine(5, 5, 5, 5, 300);
  GetParam().drawCircle(100, 100, 0, 261);
  EXPECT_EQ(byteAt(0, 0), 0xFF);
  EXPECT_EQ(byteAt(3, 0), 0xFF);
  EXPECT_EQ(byteAt(5, 5), 44);
  EXPECT_EQ(byteAt(100, 100), 5);
}

TEST_P(LineAndCircleDrawing, CircleOfRadiusZeroIsItsCentre) {
  GetParam().drawCircle(100, 50, 0, 7);
  EXPECT_EQ(describe(litPoints()), "(100,50) ");
}

struct CircleCase {
  int16_t cx, cy, radius;
};

const CircleCase circles[] = {
    {160, 100, 99},  // on the screen
    {300, 100, 50},  // beyond the right edge
    {10, 100, 20},   // beyond the left edge
    {100, 5, 20},    // beyond the top edge
    {100, 195, 20},  // beyond the bottom edge
    {0, 0, 99},      // beyond two edges
    {319, 199, 99},
};

int clamp(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

// The lit points on the line x = column (or y = row) form one unbroken run.
bool isOneRun(std::vector<int> positions) {
  std::sort(positions.begin(), positions.end());
  for (size_t i = 1; i < positions.size(); ++i) {
    if (positions[i] != positions[i - 1] + 1) return false;
  }
  return true;
}

TEST_P(LineAndCircleDrawing, CirclesAreClampedOntoTheScreenEdges) {
  for (const CircleCase& circle : circles) {
    SCOPED_TRACE(testing::Message() << "circle (" << circle.cx << "," << circle.cy << ") radius " << circle.radius);
    pc::resetMachine();
    GetParam().drawCircle(circle.cx, circle.cy, circle.radius, 7);
    std::vector<Point> points = litPoints();
    ASSERT_FALSE(points.empty());

    int left = clamp(circle.cx - circle.radius, 0, 319);
    int right = clamp(circle.cx + circle.radius, 0, 319);
    int top = clamp(circle.cy - circle.radius, 0, 199);
    int bottom = clamp(circle.cy + circle.radius, 0, 199);
    EXPECT_EQ(byteAt(right, circle.cy), 7) << "the first point";

    std::vector<int> onLeft, onRight, onTop, onBottom;
    for (const Point& p : points) {
      // Inside its clamped bounding box: nothing runs on into another row or past the
      // screen's last byte.
      ASSERT_TRUE(p.x >= left && p.x <= right && p.y >= top && p.y <= bottom) << describe({p});
      bool onEdge = p.x == 0 || p.x == 319 || p.y == 0 || p.y == 199;
      if (!onEdge) {
        double distance = std::hypot(p.x - circle.cx, p.y - circle.cy);
        EXPECT_NEAR(distance, circle.radius, 1.5) << describe({p});
      }
      if (p.x == 0) onLeft.push_back(p.y);
      if (p.x == 319) onRight.push_back(p.y);
      if (p.y == 0) onTop.push_back(p.x);
      if (p.y == 199) onBottom.push_back(p.x);
    }
    EXPECT_TRUE(isOneRun(onLeft));
    EXPECT_TRUE(isOneRun(onRight));
    EXPECT_TRUE(isOneRun(onTop));
    EXPECT_TRUE(isOneRun(onBottom));
  }
}

TEST_P(LineAndCircleDrawing, CircleBeyondTheRightEdgeRunsDownColumn319) {
  GetParam().drawCircle(300, 100, 50, 7);
  std::vector<int> rows;
  for (const Point& p : litPoints()) {
    if (p.x == 319) rows.push_back(p.y);
  }
  // Every point with cosine of 0.4 or more lies beyond the edge: about 66 degrees
  // either side of the first point, rows 54 to 145.
  ASSERT_TRUE(isOneRun(rows));
  EXPECT_LE(rows.front(), 56);
  EXPECT_GE(rows.back(), 144);
}

TEST_P(LineAndCircleDrawing, CircleBeyondTheLeftEdgeRunsDownColumn0) {
  GetParam().drawCircle(10, 100, 20, 7);
  std::vector<int> rows;
  for (const Point& p : litPoints()) {
    if (p.x == 0) rows.push_back(p.y);
  }
  // Cosine of -0.5 or less: 60 degrees either side of 180, rows 82 to 117.
  ASSERT_TRUE(isOneRun(rows));
  EXPECT_LE(rows.front(), 84);
  EXPECT_GE(rows.back(), 116);
}

using DrawingOfBothPrograms = pctest::FreshMachineTest;

// The two programs step lines and circles by the same rules, so the same random
// figures on the screen give the same bytes.
TEST_F(DrawingOfBothPrograms, AgreeOnRandomFiguresOnTheScreen) {
  std::vector<int16_t> values;
  for (int i = 0; i < 7 * 300; ++i) values.push_back(randomNumber());
  std::vector<uint8_t> pictures[2];
  for (int program = 0; program < 2; ++program) {
    pc::resetMachine();
    for (size_t i = 0; i < values.size(); i += 7) {
      programs[program].drawLine(values[i] % 320, values[i + 1] % 200, values[i + 2] % 320, values[i + 3] % 200,
                                 int16_t(i / 7));
      programs[program].drawCircle(values[i + 4] % 320, values[i + 5] % 200, values[i + 6] % 100, int16_t(i / 7));
    }
    const auto& window = pc::machine().vga.videoWindow;
    pictures[program].assign(window.begin(), window.end());
  }
  EXPECT_TRUE(pictures[0] == pictures[1]);
  EXPECT_TRUE(std::all_of(pictures[0].begin() + 64000, pictures[0].end(), [](uint8_t b) { return b == 0; }));
}

std::vector<Point> atOffsets(const std::vector<int>& offsets) {
  std::vector<Point> points;
  for (int offset : offsets) points.push_back(pointAt(uint16_t(offset)));
  return sorted(points);
}

// The line (x1, y1) + k * (dx, dy) / steps for k = 0 to steps, with a slope that adds up
// exactly (a quarter), at the offsets that plain addressing gives.
std::vector<Point> quarterSlopeLine(int x1, int y1, bool steep, int steps) {
  std::vector<int> offsets;
  for (int k = 0; k <= steps; ++k) {
    int x = steep ? x1 + k / 4 : x1 + k;
    int y = steep ? y1 + k : y1 + k / 4;
    offsets.push_back(y * 320 + x);
  }
  return atOffsets(offsets);
}

struct GuardCase {
  int16_t x1, y1, x2, y2;
  std::vector<Point> pixels;
};

TEST(PrimdirectLine, StopsAtTheRightAndBottomEdges) {
  const GuardCase cases[] = {
      // Stepping ends at x = 320: the 20 pixels from 300 to 319.
      {300, 0, 340, 10, quarterSlopeLine(300, 0, false, 19)},
      // Stepping ends at y = 200: the 10 pixels from 190 to 199.
      {0, 190, 5, 210, quarterSlopeLine(0, 190, true, 9)},
      // A steep line keeps going past pixels right of the edge and lights none.
      {320, 0, 330, 40, {}},
      // A shallow line keeps going past pixels below the edge and lights none.
      {0, 200, 40, 210, {}},
      // Single points off the screen are not plotted.
      {320, 0, 320, 0, {}},
      {0, 200, 0, 200, {}},
      {-1, 0, -1, 0, {}},
      {0, -1, 0, -1, {}},
      // The left and top edges are not guarded: offsets wrap round the window.
      {-2, 0, 2, 0, atOffsets({65534, 65535, 0, 1, 2})},
      {0, -2, 0, 1, atOffsets({65536 - 640, 65536 - 320, 0, 320})},
  };
  for (const GuardCase& line : cases) {
    for (bool reversed : {false, true}) {
      SCOPED_TRACE(testing::Message() << "(" << line.x1 << "," << line.y1 << ")-(" << line.x2 << "," << line.y2 << ")"
                                      << (reversed ? " reversed" : ""));
      pc::resetMachine();
      if (reversed) {
        primdirect::drawLine(line.x2, line.y2, line.x1, line.y1, 9);
      } else {
        primdirect::drawLine(line.x1, line.y1, line.x2, line.y2, 9);
      }
      EXPECT_EQ(describe(litPoints()), describe(sorted(line.pixels)));
    }
  }
}

TEST(PrimitivesLine, RunsPastTheEdgesWherePutPixelPutsIt) {
  const GuardCase cases[] = {
      // Columns 320 to 340 run on into the next row.
      {300, 0, 340, 10, quarterSlopeLine(300, 0, false, 40)},
      // Rows 200 to 204 fall in the undisplayed bytes, rows 205 on wrap to the top.
      {0, 190, 5, 210, quarterSlopeLine(0, 190, true, 20)},
      {320, 0, 320, 0, atOffsets({320})},
      {0, 200, 0, 200, atOffsets({64000})},
      {-1, 0, -1, 0, atOffsets({65535})},
  };
  for (const GuardCase& line : cases) {
    SCOPED_TRACE(testing::Message() << "(" << line.x1 << "," << line.y1 << ")-(" << line.x2 << "," << line.y2 << ")");
    pc::resetMachine();
    primitives::drawLine(line.x1, line.y1, line.x2, line.y2, 9);
    EXPECT_EQ(describe(litPoints()), describe(line.pixels));
  }
}

}  // namespace
