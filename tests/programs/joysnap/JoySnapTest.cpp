/*
 * Runs joysnap from a script that sets up the port and the cursor, then compares all 25 rows of
 * the exit screen with the case's sentences. Rows outside the report must be blank, so stray
 * output fails too. The report starts wherever the cursor stood, which is why each case carries a
 * start position beside its lines.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/ScriptRun.hpp"
#include "tests/support/TextRow.hpp"

namespace {

// One read of the port, as set up by the script, and the nine lines that report it
// from the cursor's position at start.
struct SnapCase {
  const char* name;
  const char* script;
  // Column and row count from 1 and must agree with the script's cursor command, or be 1, 1 when
  // it has none.
  int column;
  int row;
  // Four axis sentences, an empty string for the blank row, then four button sentences. Entry i is
  // expected on screen row row + i.
  std::vector<std::string> lines;
};

// Lets GoogleTest print the case's name in a failure instead of the struct's raw bytes.
void PrintTo(const SnapCase& c, std::ostream* out) { *out << c.name; }

class JoySnap : public testing::TestWithParam<SnapCase> {};

TEST_P(JoySnap, ReportsEachBitInASentence) {
  const SnapCase& c = GetParam();
  pctest::ScriptRun run = pctest::runDemo("joysnap", c.script);
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  pctest::Snapshot exit = run.snapshot("exit");

  for (int row = 1; row <= 25; ++row) {
    // Above the report the difference is negative and wraps to a huge size_t; the row >= c.row
    // test below keeps it from being used as an index.
    size_t line = size_t(row - c.row);
    std::string expected(80, ' ');
    if (row >= c.row && line < c.lines.size()) expected = textRowWith(line == 0 ? c.column : 1, c.lines[line]);
    EXPECT_EQ(exit.textRow(row), expected) << "row " << row;
  }
  EXPECT_EQ(exit.number("cursor"), 1);
  // The ninth line ends with a line break too. A start on row 16 fills rows 16 to 24 and leaves
  // the cursor on row 25, the last; a case starting lower would not fit these expectations.
  EXPECT_EQ(exit.number("cursorRow"), c.row + 9);
  EXPECT_EQ(exit.number("cursorVisible"), 1);
}

// clang-format off
const SnapCase snapCases[] = {
    {"AllBitsSet", "portfired\ncursor 5 3\n", 5, 3,
     {"Capacitor for Joystick A's X-axis is not charged.",
      "Capacitor for Joystick A's Y-axis is not charged.",
      "Capacitor for Joystick B's X-axis is not charged.",
      "Capacitor for Joystick B's Y-axis is not charged.",
      "",
      "Button 1 on Joystick A is not pressed.",
      "Button 2 on Joystick A is not pressed.",
      "Button 1 on Joystick B is not pressed.",
      "Button 2 on Joystick B is not pressed."}},
    {"AllBitsClear", "press A1\npress A2\npress B1\npress B2\n", 1, 1,
     {"Capacitor for Joystick A's X-axis is fully charged.",
      "Capacitor for Joystick A's Y-axis is fully charged.",
      "Capacitor for Joystick B's X-axis is fully charged.",
      "Capacitor for Joystick B's Y-axis is fully charged.",
      "",
      "Button 1 on Joystick A is pressed.",
      "Button 2 on Joystick A is pressed.",
      "Button 1 on Joystick B is pressed.",
      "Button 2 on Joystick B is pressed."}},
    {"FiredWithSomeButtonsHeld", "portfired\nstick A 0.5 0.5\npress A2\npress B1\ncursor 20 10\n", 20, 10,
     {"Capacitor for Joystick A's X-axis is not charged.",
      "Capacitor for Joystick A's Y-axis is not charged.",
      "Capacitor for Joystick B's X-axis is not charged.",
      "Capacitor for Joystick B's Y-axis is not charged.",
      "",
      "Button 1 on Joystick A is not pressed.",
      "Button 2 on Joystick A is pressed.",
      "Button 1 on Joystick B is pressed.",
      "Button 2 on Joystick B is not pressed."}},
    {"NotFiredWithOtherButtonsHeld", "press A1\npress B2\ncursor 1 16\n", 1, 16,
     {"Capacitor for Joystick A's X-axis is fully charged.",
      "Capacitor for Joystick A's Y-axis is fully charged.",
      "Capacitor for Joystick B's X-axis is fully charged.",
      "Capacitor for Joystick B's Y-axis is fully charged.",
      "",
      "Button 1 on Joystick A is pressed.",
      "Button 2 on Joystick A is not pressed.",
      "Button 1 on Joystick B is not pressed.",
      "Button 2 on Joystick B is pressed."}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Scripts, JoySnap, testing::ValuesIn(snapCases),
                         [](const testing::TestParamInfo<SnapCase>& info) { return info.param.name; });

}  // namespace
