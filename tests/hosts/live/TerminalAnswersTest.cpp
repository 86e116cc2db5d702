// What a terminal answers, and how large it says it is, never crashes a demo nor ends
// it: figure on a terminal the test plays (FakeTerminal) shows its picture and ends on
// a key with status 0 whatever cell size or window size the terminal tells, and a
// kitty answer whose end has not come is never taken as keys.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/hosts/live/ChildProcess.hpp"
#include "tests/hosts/live/FakeTerminal.hpp"
#include "tests/support/ScriptRun.hpp"

namespace hosttest {
namespace {

struct Told {
  const char* name;
  const char* graphics;  // PCSIM_TERMINAL_GRAPHICS
  int columns;
  int rows;
  int cellWidth;  // as the window size tells them (0: not told)
  int cellHeight;
  std::string cellSizeAnswer;
};

void PrintTo(const Told& told, std::ostream* out) { *out << told.name; }

class TerminalAnswersTest : public testing::TestWithParam<Told> {};

TEST_P(TerminalAnswersTest, FigureShowsAndEndsOnAKey) {
  const Told& told = GetParam();
  FakeTerminalOptions options;
  options.arguments = {pctest::demoPath("figure").string()};
  options.variables = {{"PCSIM_DISPLAY", "terminal"}, {"TERM", "xterm-256color"}};
  if (*told.graphics != '\0') options.variables.push_back({"PCSIM_TERMINAL_GRAPHICS", told.graphics});
  options.columns = told.columns;
  options.rows = told.rows;
  options.cellWidth = told.cellWidth;
  options.cellHeight = told.cellHeight;
  options.cellSizeAnswer = told.cellSizeAnswer;
  FakeTerminal terminal(options);
  // The picture is drawn: the screen cleared for it, then more than the clearing.
  ASSERT_TRUE(eventually([&] {
    terminal.pump();
    size_t cleared = terminal.shown().find("\x1b[2J");
    return terminal.waitForExit(0ms, false) || (cleared != std::string::npos && terminal.shown().size() > cleared + 64);
  })) << "no picture";
  ASSERT_FALSE(terminal.waitForExit(0ms, false).has_value()) << "ended before its key";
  terminal.type("q");
  EXPECT_EQ(terminal.waitForExit(20s, true), 0);
}

INSTANTIATE_TEST_SUITE_P(Terminals, TerminalAnswersTest,
                         testing::Values(Told{"CellOf99999Pixels", "sixel", 80, 25, 0, 0, "\x1b[6;99999;99999t"},
                                         Told{"Cell65535By999999", "sixel", 80, 25, 0, 0, "\x1b[6;999999;65535t"},
                                         Told{"CellOnePixelTallSixel", "sixel", 20, 6, 10, 1, ""},
                                         Told{"CellOnePixelTallKitty", "kitty", 20, 6, 10, 1, ""},
                                         Told{"Pane2000x2000", "symbols", 2000, 2000, 0, 0, "\x1b[6;0;0t"},
                                         Told{"Pane65535x65535Sixel", "sixel", 65535, 65535, 0, 0, "\x1b[6;20;10t"}),
                         [](const testing::TestParamInfo<Told>& info) { return std::string(info.param.name); });

TEST(TerminalKittyAnswerTest, AnAnswerWhoseEndIsLateIsNoKey) {
  FakeTerminalOptions options;
  options.arguments = {pctest::demoPath("figure").string()};
  options.variables = {{"PCSIM_DISPLAY", "terminal"}, {"TERM", "xterm-256color"}};
  options.kittyAnswer = "\x1b_Gi=31;OK";  // its end (ESC \) comes later
  FakeTerminal terminal(options);
  ASSERT_TRUE(eventually([&] {
    terminal.pump();
    return terminal.waitForExit(0ms, false) || terminal.shown().find("\x1b[2J") != std::string::npos;
  }));
  // The reader goes quiet after 30 ms; an answer begun is still held after ten times that.
  EXPECT_FALSE(terminal.waitForExit(300ms, true).has_value()) << "the answer was read as keys";
  terminal.type("\x1b\\");
  terminal.type("q");
  EXPECT_EQ(terminal.waitForExit(20s, true), 0);
}

}  // namespace
}  // namespace hosttest
