#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/ScriptRun.hpp"
#include "tests/support/TextRow.hpp"

namespace {

const std::string blankRow(80, ' ');

// The chart's fixed texts: (column, row, text).
struct ChartLine {
  int column;
  int row;
  const char* text;
};

const ChartLine chartLines[] = {
    {10, 7, "Port 201h status bits:"},
    {15, 9, "7 6 5 4 3 2 1 0"},
    {15, 13, "^ ^ ^ ^ ^ ^ ^ ^"},
    {15, 14, "| | | | | | | +--- Capacitor state for Joystick A X-axis"},
    {15, 15, "| | | | | | +----- Capacitor state for Joystick A Y-axis"},
    {15, 16, "| | | | | +------- Capacitor state for Joystick B X-axis"},
    {15, 17, "| | | | +--------- Capacitor state for Joystick B Y-axis"},
    {15, 18, "| | | +----------- Switch state for Joystick A Button 1"},
    {15, 19, "| | +------------- Switch state for Joystick A Button 2"},
    {15, 20, "| +--------------- Switch state for Joystick B Button 1"},
    {15, 21, "+----------------- Switch state for Joystick B Button 2"},
};

// The whole screen: the chart, and the live row showing the given digits.
std::vector<std::string> chartScreen(const std::string& liveDigits) {
  std::vector<std::string> rows(26, blankRow);  // rows[1] to rows[25]
  for (const ChartLine& line : chartLines) rows[size_t(line.row)] = textRowWith(line.column, line.text);
  rows[11] = textRowWith(15, liveDigits);
  return rows;
}

void expectScreen(const pctest::Snapshot& snapshot, const std::vector<std::string>& rows) {
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(snapshot.textRow(row), rows[size_t(row)]) << "row " << row;
}

TEST(PortBits, DrawsTheChartAndLeavesItWithTheCursorShown) {
  pctest::ScriptRun run = pctest::runDemo("portbits", "cursor 40 3\nwait 1ms\nsnap running\nkey x\n");
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;

  pctest::Snapshot running = run.snapshot("running");
  expectScreen(running, chartScreen("1 1 1 1 0 0 0 0 "));
  EXPECT_EQ(running.number("cursorVisible"), 0);

  pctest::Snapshot exit = run.snapshot("exit");
  expectScreen(exit, chartScreen("1 1 1 1 0 0 0 0 "));
  EXPECT_EQ(exit.number("cursorVisible"), 1);
  EXPECT_EQ(exit.number("cursor"), 31);
  EXPECT_EQ(exit.number("cursorRow"), 11);
  EXPECT_EQ(exit.number("mode"), 3);
}

// The live row, bit 7 first, at snapshots taken along a script. The program never
// writes the port, so the timer bits show 1 only while a one-shot fired before the
// start runs, 0 when none was fired, and 1 for good with no stick attached.
struct LiveRowCase {
  const char* name;
  const char* script;
  std::vector<std::pair<const char*, const char*>> rows;  // snapshot, digits
};

void PrintTo(const LiveRowCase& c, std::ostream* out) { *out << c.name; }

class PortBitsLiveRow : public testing::TestWithParam<LiveRowCase> {};

TEST_P(PortBitsLiveRow, ShowsThePortBits) {
  const LiveRowCase& c = GetParam();
  pctest::ScriptRun run = pctest::runDemo("portbits", std::string(c.script) + "key x\n");
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  for (const auto& [snapshot, digits] : c.rows) {
    EXPECT_EQ(run.snapshot(snapshot).textRow(11), textRowWith(15, digits)) << "snapshot " << snapshot;
  }
}

const LiveRowCase liveRowCases[] = {
    {"ButtonHeldAndReleased",
     "wait 1ms\nsnap before\npress A1\nwait 1ms\nsnap held\nrelease A1\nwait 1ms\nsnap released\n",
     {{"before", "1 1 1 1 0 0 0 0 "}, {"held", "1 1 1 0 0 0 0 0 "}, {"released", "1 1 1 1 0 0 0 0 "}}},
    {"EveryButtonHeld",
     "press A1\npress A2\npress B1\npress B2\nwait 1ms\nsnap held\n",
     {{"held", "0 0 0 0 0 0 0 0 "}}},
    {"ButtonsOfStickB",
     "wait 1ms\npress B2\nwait 1ms\nsnap b2\npress B1\nrelease B2\nwait 1ms\nsnap b1\n",
     {{"b2", "0 1 1 1 0 0 0 0 "}, {"b1", "1 0 1 1 0 0 0 0 "}}},
    {"SticksAttachedButNeverFired",
     "stick A 0.5 0.5\nstick B 0.5 0.5\nwait 2ms\nsnap idle\n",
     {{"idle", "1 1 1 1 0 0 0 0 "}}},
    {"FiredWithNoStickNeverRunsOut",
     "portfired\nwait 1ms\nsnap early\nwait 10ms\nsnap late\n",
     {{"early", "1 1 1 1 1 1 1 1 "}, {"late", "1 1 1 1 1 1 1 1 "}}},
    {"FiredWithStickARunsOutOnlyForA",
     "portfired\nstick A 1 1\nwait 100us\nsnap early\nwait 2ms\nsnap late\n",
     {{"early", "1 1 1 1 1 1 1 1 "}, {"late", "1 1 1 1 1 1 0 0 "}}},
};

INSTANTIATE_TEST_SUITE_P(Scripts, PortBitsLiveRow, testing::ValuesIn(liveRowCases),
                         [](const testing::TestParamInfo<LiveRowCase>& info) { return info.param.name; });

// Keys typed before the start, a two-code key among them, are discarded, so the loop
// runs until the key typed later.
TEST(PortBits, DiscardsKeysPendingAtStart) {
  pctest::ScriptRun run = pctest::runDemo("portbits", "key a\nkey up\nwait 5ms\nsnap running\nkey x\n");
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  ASSERT_TRUE(run.hasSnapshot("running"));
  EXPECT_GE(run.snapshot("exit").number("clockUs"), 5000);
  EXPECT_EQ(run.snapshot("exit").textRow(11), textRowWith(15, "1 1 1 1 0 0 0 0 "));
}

}  // namespace
