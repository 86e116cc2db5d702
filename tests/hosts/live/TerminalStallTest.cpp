// The terminal host on a terminal that stops reading while a large picture is being
// written (a stalled link, a suspended emulator): a key, Ctrl+C, Ctrl+\, SIGTERM and
// SIGHUP each still end the demo within a bound, what the terminal could
// not take is dropped, and the terminal finds its screen given back once it reads
// again. The terminal is played by the test on a pty (FakeTerminal), as a VT340-like
// sixel terminal of 10x20-pixel cells.

#include <gtest/gtest.h>
#include <signal.h>

#include <ostream>
#include <string>

#include "tests/support/Waiting.hpp"
#include "tests/hosts/live/ChildProcess.hpp"
#include "tests/hosts/live/FakeTerminal.hpp"
#include "tests/support/ScriptRun.hpp"

namespace hosttest {
namespace {

using pctest::eventually;

constexpr char leaveAlternateScreen[] = "\x1b[?1049l";
constexpr char sixelStart[] = "\x1bP";

FakeTerminalOptions ballOptions(int columns, int rows) {
  FakeTerminalOptions options;
  options.arguments = {pctest::demoPath("ball").string()};
  options.variables = {{"PCSIM_DISPLAY", "terminal"}, {"TERM", "xterm-256color"}, {"PCSIM_TERMINAL_FPS", "60"}};
  options.columns = columns;
  options.rows = rows;
  return options;
}

// Starts ball's movement and lets frames arrive, then stops reading until the demo can
// write no more.
void stallWhileMoving(FakeTerminal& terminal) {
  ASSERT_TRUE(eventually([&] {
    terminal.pump();
    return terminal.shown().find(sixelStart) != std::string::npos;
  })) << "no picture";
  terminal.type("a");
  size_t before = terminal.shown().size();
  ASSERT_TRUE(eventually([&] {
    terminal.pump();
    return terminal.shown().size() > before + 400000;
  })) << "the ball's frames do not come";
  ASSERT_TRUE(terminal.waitUntilOutputBlocks(10s)) << "the demo never filled the terminal's queue";
}

void expectScreenGivenBackLast(const std::string& shown) {
  size_t givenBack = shown.rfind(leaveAlternateScreen);
  ASSERT_NE(givenBack, std::string::npos);
  size_t lastPicture = shown.rfind(sixelStart);
  EXPECT_TRUE(lastPicture == std::string::npos || lastPicture < givenBack);
}

struct Ending {
  const char* name;
  std::string typed;  // typed on the terminal, or else
  int signalNumber;   // sent
  int status;
};

void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.name; }

class TerminalStallTest : public testing::TestWithParam<Ending> {};

TEST_P(TerminalStallTest, EndsWithinABoundWhenTheTerminalReadsNothing) {
  const Ending& ending = GetParam();
  FakeTerminal terminal(ballOptions(200, 60));
  ASSERT_NO_FATAL_FAILURE(stallWhileMoving(terminal));
  if (!ending.typed.empty()) {
    terminal.type(ending.typed);
  } else {
    kill(terminal.pid(), ending.signalNumber);
  }
  // A bound far above the second the end takes, for a busy machine; without it, the
  // demo waits for the terminal for ever.
  std::optional<int> status = terminal.waitForExit(5s, false);
  ASSERT_TRUE(status.has_value()) << "the demo still runs with the terminal stalled";
  EXPECT_EQ(*status, ending.status);
  terminal.pump();
  expectScreenGivenBackLast(terminal.shown());
}

INSTANTIATE_TEST_SUITE_P(Endings, TerminalStallTest,
                         testing::Values(Ending{"Key", "q", 0, 0}, Ending{"CtrlC", "\x03", 0, 128 + SIGINT},
                                         Ending{"CtrlBackslash", "\x1c", 0, 128 + SIGQUIT},
                                         Ending{"Sigterm", "", SIGTERM, 128 + SIGTERM},
                                         Ending{"Sighup", "", SIGHUP, 128 + SIGHUP}),
                         [](const testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hosttest
