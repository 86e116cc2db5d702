/*
 * Runs joypots once per entry of potsCases and checks the screen it leaves at exit. The expected
 * screen is rebuilt row by row from the case's four counts, so stray text on any of the 25 rows
 * fails the test as well as a wrong count. The cursor checks then rely on the last row built.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <string>

#include "machine/GamePort.hpp"
#include "tests/support/ScriptRun.hpp"
#include "tests/support/TextRow.hpp"

namespace {

// Sticks placed by the script and the counts joypots shows: an attached axis counts
// the reads of its one-shot, an axis with no stick 0.
struct PotsCase {
  const char* name;
  const char* script;
  // In the order of the labels in the test: A's X and Y, then B's X and Y.
  std::array<uint16_t, 4> counts;
};

void PrintTo(const PotsCase& c, std::ostream* out) { *out << c.name; }

class JoyPots : public testing::TestWithParam<PotsCase> {};

TEST_P(JoyPots, ShowsTheOneShotCounts) {
  const PotsCase& c = GetParam();
  pctest::ScriptRun run = pctest::runDemo("joypots", c.script);
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  pctest::Snapshot exit = run.snapshot("exit");

  const char* labels[] = {
      "Joystick A's X-axis = ", "Joystick A's Y-axis = ", "Joystick B's X-axis = ", "Joystick B's Y-axis = "};
  std::string last;
  for (int row = 1; row <= 25; ++row) {
    std::string expected(80, ' ');
    if (row == 9) expected = textRowWith(10, "Joystick potentiometer values:");
    if (row >= 11 && row <= 14) {
      // Row 11 takes index 0 and row 14 index 3. After the loop, last still holds row 14's text,
      // which the cursor check needs.
      last = labels[row - 11] + std::to_string(c.counts[size_t(row - 11)]);
      expected = textRowWith(15, last);
    }
    EXPECT_EQ(exit.textRow(row), expected) << "row " << row;
  }
  // Text from column 15 leaves the cursor just past its end: 22 label characters and "0" give 15 +
  // 23 = 38.
  EXPECT_EQ(exit.number("cursor"), 15 + int(last.size()));
  EXPECT_EQ(exit.number("cursorRow"), 14);
  EXPECT_EQ(exit.number("cursorVisible"), 1);
}

const PotsCase potsCases[] = {
    {"NothingAttached", "", {0, 0, 0, 0}},
    {"NothingAttachedAfterAnEarlierFiring", "portfired\ncursor 30 20\n", {0, 0, 0, 0}},
    {"StickAOnly", "stick A 0.5 0.25\n", {500, 250, 0, 0}},
    {"StickBOnly", "stick B 1 0.75\n", {0, 0, pc::oneShotReads(1.0), pc::oneShotReads(0.75)}},
    {"BothSticks",
     "stick A 0.5 0.5\nstick B 0.1 0.9\n",
     {pc::oneShotReads(0.5), pc::oneShotReads(0.5), pc::oneShotReads(0.1), pc::oneShotReads(0.9)}},
    {"TopLeftCountsOne", "stick A 0 0\nstick B 0 0\npress A1\n", {1, 1, 1, 1}},
};

INSTANTIATE_TEST_SUITE_P(Scripts, JoyPots, testing::ValuesIn(potsCases),
                         [](const testing::TestParamInfo<PotsCase>& info) { return info.param.name; });

}  // namespace
