// joysketch end to end: the ways its loop ends, the pixel at the stick, and one colour
// step per press of button 1.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/GamePort.hpp"
#include "tests/support/ScriptRun.hpp"

namespace {

using pctest::Point;

Point biosPoint(double x, double y) { return {pc::biosPositionX(x), pc::biosPositionY(y)}; }

TEST(Joysketch, HeldButtonTwoAtStartEndsItBeforeTheKeyboardIsPolled) {
  pctest::ScriptRun run = pctest::runDemo("joysketch", "stick A 0.5 0.5\npress A2\n");
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;

  pctest::Snapshot exit = run.snapshot("exit");
  EXPECT_EQ(exit.number("mode"), 3);
  // One poll for each drain and none in between: the loop ended on the button alone.
  EXPECT_EQ(exit.number("clockUs"), 2);
}

TEST(Joysketch, DrawsAtTheStickInColourOneAndEndsOnAKey) {
  pctest::ScriptRun run = pctest::runDemo("joysketch", "stick A 0.5 0.5\nwait 1ms\nsnap drawn\nkey x\n");
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;

  pctest::Snapshot drawn = run.snapshot("drawn");
  EXPECT_EQ(drawn.number("mode"), 0x13);
  EXPECT_EQ(drawn.litPixels(), (std::vector<Point>{biosPoint(0.5, 0.5)}));
  EXPECT_EQ(drawn.pixel(pc::biosPositionX(0.5), pc::biosPositionY(0.5)), 1);

  pctest::Snapshot exit = run.snapshot("exit");
  EXPECT_EQ(exit.number("mode"), 3);
  EXPECT_EQ(exit.number("clockUs"), 1004);  // seen at 1000 us, then read by the drain
}

TEST(Joysketch, KeyPendingAtStartIsDiscardedAndDoesNotEndTheLoop) {
  pctest::ScriptRun run = pctest::runDemo("joysketch", "key a\nkey b\nstick A 0 1\nwait 1ms\nsnap drawn\nkey x\n");
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;

  pctest::Snapshot drawn = run.snapshot("drawn");
  EXPECT_EQ(drawn.number("mode"), 0x13);
  EXPECT_EQ(drawn.litPixels(), (std::vector<Point>{biosPoint(0.0, 1.0)}));
}

TEST(Joysketch, ButtonTwoPressedLaterEndsIt) {
  pctest::ScriptRun run = pctest::runDemo("joysketch", "stick A 0.5 0.5\nwait 1ms\npress A2\nwait 1ms\nsnap after\n");
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;

  EXPECT_FALSE(run.hasSnapshot("after"));  // it ended at the press, before the next poll
  pctest::Snapshot exit = run.snapshot("exit");
  EXPECT_EQ(exit.number("mode"), 3);
  EXPECT_EQ(exit.number("clockUs"), 1002);  // the poll at 1000 us, then the drain
}

TEST(Joysketch, TraceFollowsTheStick) {
  pctest::ScriptRun run = pctest::runDemo(
      "joysketch", "stick A 0 0\nwait 1ms\nstick A 1 0\nwait 1ms\nstick A 1 1\nwait 1ms\nsnap s\nkey x\n");
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;

  std::vector<Point> expected = {biosPoint(0, 0), biosPoint(1, 0), biosPoint(1, 1)};
  EXPECT_EQ(run.snapshot("s").pixelsOfColour(1), expected);
}

// The colour at the stick after a script of presses and releases of button 1.
struct ColourCase {
  std::string name;
  std::string presses;  // timed commands, each followed by a wait
  uint8_t expected;
};

class JoysketchColour : public ::testing::TestWithParam<ColourCase> {};

TEST_P(JoysketchColour, StepsOncePerPressOfButtonOne) {
  const ColourCase& c = GetParam();
  pctest::ScriptRun run = pctest::runDemo("joysketch", "stick A 0.5 0.5\n" + c.presses + "wait 1ms\nsnap s\nkey x\n");
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;

  pctest::Snapshot s = run.snapshot("s");
  EXPECT_EQ(s.pixel(pc::biosPositionX(0.5), pc::biosPositionY(0.5)), c.expected);
}

std::string pressesOf(int count) {
  std::string script;
  for (int i = 0; i < count; ++i) script += "press A1\nwait 5us\nrelease A1\nwait 5us\n";
  return script;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JoysketchColour,
    ::testing::Values(ColourCase{"NoPress", "", 1}, ColourCase{"HeldAtStart", "press A1\n", 2},
                      ColourCase{"HeldOverManyPasses", "wait 1ms\npress A1\nwait 2ms\n", 2},
                      ColourCase{"ReleasedAndPressedAgain",
                                 "press A1\nwait 1ms\nrelease A1\nwait 1ms\npress A1\nwait 1ms\n", 3},
                      ColourCase{"ThreePresses", pressesOf(3), 4}, ColourCase{"To255", pressesOf(254), 255},
                      ColourCase{"255StepsTo0", pressesOf(255), 0}, ColourCase{"AndOnTo1", pressesOf(256), 1}),
    [](const ::testing::TestParamInfo<ColourCase>& info) { return info.param.name; });

TEST(Joysketch, EachStretchKeepsTheColourOfItsPress) {
  pctest::ScriptRun run = pctest::runDemo(
      "joysketch",
      "stick A 0 0\nwait 1ms\npress A1\nstick A 1 0\nwait 1ms\nrelease A1\nstick A 1 1\nwait 1ms\nsnap s\nkey x\n");
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;

  pctest::Snapshot s = run.snapshot("s");
  EXPECT_EQ(s.pixelsOfColour(1), (std::vector<Point>{biosPoint(0, 0)}));
  EXPECT_EQ(s.pixelsOfColour(2), (std::vector<Point>{biosPoint(1, 0), biosPoint(1, 1)}));
}

TEST(Joysketch, WithoutModeThirteenItEndsSilentlyWithStatusOne) {
  pctest::ScriptRun run = pctest::runDemo("joysketch", "novga\ncursor 7 4\nkey a\nstick A 0.5 0.5\n");
  ASSERT_EQ(run.exitStatus, 1) << run.standardError;

  pctest::Snapshot exit = run.snapshot("exit");
  EXPECT_EQ(exit.number("mode"), 3);
  // A mode set would have put the cursor at 1, 1; a message would show on the screen.
  EXPECT_EQ(exit.number("cursor"), 7);
  EXPECT_EQ(exit.number("cursorRow"), 4);
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(exit.textRow(row), std::string(80, ' ')) << "row " << row;
  EXPECT_EQ(exit.number("clockUs"), 0);  // the keyboard was not drained
  EXPECT_EQ(exit.litPixels(), std::vector<Point>{});
}

}  // namespace
