// joymon end to end: the method its argument picks, the abort without joystick A, the
// live rows, and the tidy-up after a key.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/GamePort.hpp"
#include "tests/support/ScriptRun.hpp"

namespace {

const std::string blankRow(80, ' ');

// Pads to the full 80 columns, because textRow is compared as a whole line. "Aborting!!!" is 11
// characters and gets 69 spaces. The text must not be longer than 80 characters: the subtraction
// is unsigned and would wrap to a huge count.
std::string row(const std::string& text) { return text + std::string(80 - text.size(), ' '); }

// The two spaces at the end belong to the line under test, but on a cleared row they look the same
// as the padding. They show only where an earlier, longer value stood.
std::string axisRow(const char* axis, long value) {
  return row(std::string("Joystick ") + axis + " Axis = " + std::to_string(value) + "  ");
}

// Screen rows 1 to 5 in order: both axes of A, both of B, then the empty row that separates them
// from the button lines starting at row 6.
std::vector<std::string> positionRows(long aX, long aY, long bX, long bY) {
  return {axisRow("A - X", aX), axisRow("A - Y", aY), axisRow("B - X", bX), axisRow("B - Y", bY), blankRow};
}

// firstRow counts from 1, like textRow. A mismatch does not stop the loop, so one run reports each
// wrong row.
void expectRows(const pctest::Snapshot& snapshot, int firstRow, const std::vector<std::string>& rows) {
  for (size_t i = 0; i < rows.size(); ++i) {
    int at = firstRow + int(i);
    EXPECT_EQ(snapshot.textRow(at), rows[i]) << "row " << at;
  }
}

struct ArgumentCase {
  std::string name;
  std::vector<std::string> arguments;
  bool gamePort;
};

class JoymonArgument : public ::testing::TestWithParam<ArgumentCase> {};

// The two methods give different numbers for the same stick, which is how the rows reveal the one
// in use: 0.5 is 500 reads of the port, but 160 on the BIOS's screen scale. B is not attached, so
// its rows are 0 either way.
TEST_P(JoymonArgument, FirstCharacterOneSelectsTheGamePort) {
  const ArgumentCase& c = GetParam();
  pctest::ScriptRun run = pctest::runDemo("joymon", "stick A 0.5 0.25\nwait 1ms\nsnap live\nkey x\n", c.arguments);
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;

  pctest::Snapshot live = run.snapshot("live");
  if (c.gamePort) {
    expectRows(live, 1, positionRows(pc::oneShotReads(0.5), pc::oneShotReads(0.25), 0, 0));
  } else {
    expectRows(live, 1, positionRows(pc::biosPositionX(0.5), pc::biosPositionY(0.25), 0, 0));
  }
}

// "12" selects the port and "21" does not, so only the first character counts, and a second
// argument changes nothing. An empty argument and no argument at all both leave the BIOS method.
INSTANTIATE_TEST_SUITE_P(Cases, JoymonArgument,
                         ::testing::Values(ArgumentCase{"One", {"1"}, true}, ArgumentCase{"OneTwo", {"12"}, true},
                                           ArgumentCase{"OneThenOthers", {"1", "2"}, true},
                                           ArgumentCase{"Two", {"2"}, false}, ArgumentCase{"TwoOne", {"21"}, false},
                                           ArgumentCase{"Empty", {""}, false}, ArgumentCase{"None", {}, false}),
                         [](const ::testing::TestParamInfo<ArgumentCase>& info) { return info.param.name; });

// sticks is script text put directly in front of the cursor command, so each nonempty value must
// end with a line break.
struct AbortCase {
  std::string name;
  std::string sticks;
  std::vector<std::string> arguments;
};

class JoymonAbort : public ::testing::TestWithParam<AbortCase> {};

// The script holds no key, so the program has to end by itself. The cursor is set to column 5 of
// row 3, counted from 1: the first message therefore follows four blanks in screen[2], and the
// second starts at column 1 two rows further down. Comparing all 25 rows shows that nothing else
// was written.
TEST_P(JoymonAbort, WritesTheMessageAtTheCursorAndLeavesTheScreenAlone) {
  const AbortCase& c = GetParam();
  pctest::ScriptRun run = pctest::runDemo("joymon", c.sticks + "cursor 5 3\n", c.arguments);
  ASSERT_EQ(run.exitStatus, 1) << run.standardError;

  pctest::Snapshot exit = run.snapshot("exit");
  std::vector<std::string> screen(25, blankRow);
  screen[2] = row("    No joystick connected...");
  screen[4] = row("Aborting!!!");
  expectRows(exit, 1, screen);
  EXPECT_EQ(exit.number("cursor"), 12);  // just after "Aborting!!!", no line break
  EXPECT_EQ(exit.number("cursorRow"), 5);
  EXPECT_EQ(exit.number("cursorVisible"), 1);
  EXPECT_EQ(exit.number("mode"), 3);
  EXPECT_EQ(exit.number("clockUs"), 0);  // the keyboard was never polled
}

// Both methods are tried with no stick and with B alone, since B does not make up for a missing A.
// An empty argument list stands for the BIOS method.
INSTANTIATE_TEST_SUITE_P(Cases, JoymonAbort,
                         ::testing::Values(AbortCase{"NothingByPort", "", {"1"}}, AbortCase{"NothingByBios", "", {}},
                                           AbortCase{"OnlyBByPort", "stick B 0.5 0.5\n", {"1"}},
                                           AbortCase{"OnlyBByBios", "stick B 0.5 0.5\n", {}}),
                         [](const ::testing::TestParamInfo<AbortCase>& info) { return info.param.name; });

// The game-port values are the one-shot counts of the positions, on both sticks.
struct PositionCase {
  double aX, aY, bX, bY;
};

class JoymonPositions : public ::testing::TestWithParam<PositionCase> {};

TEST_P(JoymonPositions, GamePortShowsTheOneShotCounts) {
  const PositionCase& c = GetParam();
  // std::to_string writes six decimals, which is enough for the positions below: 0.333 becomes
  // "0.333000". A case with finer digits would reach the script rounded, while the expected count
  // is taken from the unrounded value.
  std::string script = "stick A " + std::to_string(c.aX) + " " + std::to_string(c.aY) + "\nstick B " +
                       std::to_string(c.bX) + " " + std::to_string(c.bY) + "\nwait 1ms\nsnap live\nkey x\n";
  pctest::ScriptRun run = pctest::runDemo("joymon", script, {"1"});
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;

  expectRows(
      run.snapshot("live"), 1,
      positionRows(pc::oneShotReads(c.aX), pc::oneShotReads(c.aY), pc::oneShotReads(c.bX), pc::oneShotReads(c.bY)));
}

// The second case crosses the extremes, 1 and 1000, so that swapped axes or swapped sticks would
// show. The third gives each of the four axes a position of its own.
INSTANTIATE_TEST_SUITE_P(Cases, JoymonPositions,
                         ::testing::Values(PositionCase{0.5, 0.5, 0.5, 0.5}, PositionCase{0.0, 1.0, 1.0, 0.0},
                                           PositionCase{0.125, 0.75, 0.333, 0.999}));

TEST(Joymon, OnlyJoystickAByPortShowsZerosForB) {
  pctest::ScriptRun run = pctest::runDemo(
      "joymon", "stick A 0.25 0.75\nwait 1ms\nsnap first\nstick A 1 0\nwait 1ms\nsnap moved\nkey x\n", {"1"});
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;

  expectRows(run.snapshot("first"), 1, positionRows(pc::oneShotReads(0.25), pc::oneShotReads(0.75), 0, 0));
  // X grows from 250 to 1000 and Y shrinks from 750 to 1. "1" and its two spaces cover all three
  // old digits, so no remainder is expected here.
  expectRows(run.snapshot("moved"), 1, positionRows(pc::oneShotReads(1.0), pc::oneShotReads(0.0), 0, 0));
}

// The wait before the second stick command matters: it puts B's arrival after the program has
// started and calibrated. With B attached from the start, as in JoymonPositions, its counts would
// appear instead of zeros.
TEST(Joymon, StickAttachedLaterStaysOutOfTheCalibratedMask) {
  pctest::ScriptRun run =
      pctest::runDemo("joymon", "stick A 0.5 0.5\nwait 1ms\nstick B 0.5 0.5\nwait 1ms\nsnap live\nkey x\n", {"1"});
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;

  expectRows(run.snapshot("live"), 1, positionRows(pc::oneShotReads(0.5), pc::oneShotReads(0.5), 0, 0));
}

TEST(Joymon, ShorterValueLeavesOnlyWhatTheTwoSpacesCannotBlank) {
  // 1000 then 1: the two spaces after "1" cover "00", the last "0" stays.
  pctest::ScriptRun run =
      pctest::runDemo("joymon", "stick A 1 0.05\nwait 1ms\nstick A 0 0.005\nwait 1ms\nsnap live\nkey x\n", {"1"});
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;

  pctest::Snapshot live = run.snapshot("live");
  EXPECT_EQ(live.textRow(1), row("Joystick A - X Axis = 1  0  "));
  // Y goes from 50 to 5, and the two spaces are enough to cover the old "0".
  EXPECT_EQ(live.textRow(2), row("Joystick A - Y Axis = 5    "));
}

// The lines have fixed places, rows 6 to 9 for A1, A2, B1 and B2, whatever else is held. B2 stays
// down through the first two snapshots, so its line must survive while A1's is blanked and two
// others appear. Row 10 must stay empty throughout.
TEST(Joymon, ButtonLinesShowWhileHeldAndAreBlankedOnRelease) {
  pctest::ScriptRun run = pctest::runDemo("joymon",
                                          "stick A 0.5 0.5\npress A1\npress B2\nwait 1ms\nsnap held\n"
                                          "release A1\npress A2\npress B1\nwait 1ms\nsnap changed\n"
                                          "release A2\nrelease B1\nrelease B2\nwait 1ms\nsnap released\nkey x\n");
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;

  const std::string a1 = row("Button 1 on Joystick A pressed.");
  const std::string a2 = row("Button 2 on Joystick A pressed.");
  const std::string b1 = row("Button 1 on Joystick B pressed.");
  const std::string b2 = row("Button 2 on Joystick B pressed.");
  expectRows(run.snapshot("held"), 6, {a1, blankRow, blankRow, b2, blankRow});
  expectRows(run.snapshot("changed"), 6, {blankRow, a2, b1, b2, blankRow});
  expectRows(run.snapshot("released"), 6, {blankRow, blankRow, blankRow, blankRow, blankRow});
}

// Only A is attached, yet B1 is reported: a button does not depend on its stick being there. The
// argument "1" selects the port; the test above runs without it and so covers the BIOS.
TEST(Joymon, ButtonsAreReadByTheGamePortToo) {
  pctest::ScriptRun run = pctest::runDemo("joymon", "stick A 0.5 0.5\npress B1\nwait 1ms\nsnap held\nkey x\n", {"1"});
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;

  expectRows(run.snapshot("held"), 6, {blankRow, blankRow, row("Button 1 on Joystick B pressed."), blankRow});
}

TEST(Joymon, HidesTheCursorAndClearsTheScreenWhileRunning) {
  pctest::ScriptRun run = pctest::runDemo("joymon", "cursor 30 20\nstick A 0.5 0.5\nwait 1ms\nsnap live\nkey x\n");
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;

  pctest::Snapshot live = run.snapshot("live");
  EXPECT_EQ(live.number("cursorVisible"), 0);
  // Rows 10 to 25, everything below the position and button lines.
  expectRows(live, 10, std::vector<std::string>(16, blankRow));
}

// The key typed at the very start must not end the program. If it did, the clock would stop well
// short of the 1000 us at which f1 arrives. A2 is held so that a button line is on the screen and
// has to be cleared.
TEST(Joymon, AnyKeyEndsItWithTheScreenClearedTheCursorShownAndNoKeyLeft) {
  // f1 is two codes. The poll that sees it moves the clock to 1001 us; then the drain
  // polls and reads each code (2 us a code) and polls once more to find none left.
  pctest::ScriptRun run = pctest::runDemo("joymon", "key a\nstick A 0.5 0.5\npress A2\nwait 1ms\nkey f1\n");
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;

  pctest::Snapshot exit = run.snapshot("exit");
  expectRows(exit, 1, std::vector<std::string>(25, blankRow));
  EXPECT_EQ(exit.number("cursorVisible"), 1);
  EXPECT_EQ(exit.number("cursor"), 1);
  EXPECT_EQ(exit.number("cursorRow"), 1);
  EXPECT_EQ(exit.number("mode"), 3);
  // 1001 for the poll that sees the key, 2 * 2 for the two codes and 1 for the last poll.
  EXPECT_EQ(exit.number("clockUs"), 1006);
}

}  // namespace
