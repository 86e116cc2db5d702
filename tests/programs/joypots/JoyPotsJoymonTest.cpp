// joypots' counts checked against joymon's game-port method: a test of joypots, with
// joymon as the measure.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/ScriptRun.hpp"

namespace {

int valueAfterEquals(const std::string& row) { return std::stoi(row.substr(row.find("= ") + 2)); }

// Both programs time the same one-shots through port 201h, so joypots' counts are the
// positions that joymon shows with its game-port method.
TEST(JoyPotsAndJoymon, ShowTheSameCounts) {
  const std::string sticks = "stick A 0.5 0.25\nstick B 0.75 0.1\n";
  pctest::ScriptRun pots = pctest::runDemo("joypots", sticks);
  pctest::ScriptRun monitor = pctest::runDemo("joymon", sticks + "wait 1ms\nsnap live\nkey x\n", {"1"});
  ASSERT_EQ(pots.exitStatus, 0) << pots.standardError;
  ASSERT_EQ(monitor.exitStatus, 0) << monitor.standardError;

  pctest::Snapshot counts = pots.snapshot("exit");
  pctest::Snapshot live = monitor.snapshot("live");
  for (int axis = 0; axis < 4; ++axis) {
    EXPECT_EQ(valueAfterEquals(counts.textRow(11 + axis)), valueAfterEquals(live.textRow(1 + axis))) << "axis " << axis;
  }
}

}  // namespace
