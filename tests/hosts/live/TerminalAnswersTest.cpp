// What a terminal answers, and how large it says it is, never crashes a demo nor ends
// it: figure on a terminal the test plays (FakeTerminal) shows its picture and ends on
// a key with status 0 whatever cell size or window size the terminal tells, and a
// kitty answer whose end has not come is never taken as keys.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/hosts/live/ChildProcess.hpp"
#include "tests/hosts/live/FakeTerminal.hpp"
#include "tests/support/ScriptRun.hpp"
#include "tests/support/Waiting.hpp"

namespace hosttest {
namespace {

using pctest::eventually;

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
  // Cleared before the screen is given back, for terminals with no alternate screen.
  const std::string& shown = terminal.shown();
  size_t givenBack = shown.rfind("\x1b[?1049l");
  ASSERT_NE(givenBack, std::string::npos);
  size_t cleared = shown.rfind("\x1b[H\x1b[2J", givenBack);
  ASSERT_NE(cleared, std::string::npos);
  for (const char* picture : {"\x1bP", "\x1b_Ga=T"}) {
    size_t last = shown.rfind(picture, givenBack);
    EXPECT_TRUE(last == std::string::npos || last < cleared) << "a picture after the clearing";
  }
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

FakeTerminalOptions figureOn(const std::vector<std::pair<std::string, std::string>>& variables) {
  FakeTerminalOptions options;
  options.arguments = {pctest::demoPath("figure").string()};
  options.variables = {{"PCSIM_DISPLAY", "terminal"}, {"TERM", "xterm-256color"}};
  options.variables.insert(options.variables.end(), variables.begin(), variables.end());
  return options;
}

// Runs figure until its picture is drawn, then ends it with a key; what the terminal
// was sent.
std::string shownByFigure(const FakeTerminalOptions& options) {
  FakeTerminal terminal(options);
  EXPECT_TRUE(eventually([&] {
    terminal.pump();
    return terminal.shown().find("\x1b[2J") != std::string::npos;
  }));
  terminal.type("q");
  EXPECT_EQ(terminal.waitForExit(20s, true), 0);
  return terminal.shown();
}

TEST(TerminalChoiceTest, NoKittyQueryInsideAMultiplexer) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> variables;
    bool asked;
  } cases[] = {
      {"a plain terminal", {}, true},
      {"tmux", {{"TMUX", "/tmp/tmux-0/default,1,0"}, {"TERM", "tmux-256color"}}, false},
      {"GNU screen", {{"STY", "1234.pts-0.host"}, {"TERM", "screen.xterm-256color"}}, false},
      {"screen's TERM alone", {{"TERM", "screen-256color"}}, false},
  };
  for (const auto& c : cases) {
    std::string shown = shownByFigure(figureOn(c.variables));
    EXPECT_EQ(shown.find("\x1b_Gi=31,") != std::string::npos, c.asked) << c.name;
    EXPECT_NE(shown.find("\x1b[c"), std::string::npos) << c.name;  // the other questions still asked
  }
}

TEST(TerminalChoiceTest, TheChoiceIsToldWhenAskedForOnceTheTerminalIsGivenBack) {
  std::string shown = shownByFigure(figureOn({{"PCSIM_TERMINAL_GRAPHICS", "auto?"}}));
  const std::string line =
      "figure: terminal picture: sixel, 64x24 cells of 80x25 (640x480 pixels, cells of 10x20), because the "
      "terminal's device attributes name sixel";
  size_t told = shown.find(line);
  ASSERT_NE(told, std::string::npos) << shown.substr(shown.size() > 400 ? shown.size() - 400 : 0);
  EXPECT_GT(told, shown.rfind("\x1b[?1049l"));
  // Unasked, nothing is told.
  EXPECT_EQ(shownByFigure(figureOn({})).find("terminal picture:"), std::string::npos);
}

// The words of the choice are true to the terminal: the console's 16 colours are not
// 256, and symbols have no pixels of their own.
TEST(TerminalChoiceTest, TheChoiceIsToldInTrueWords) {
  struct Case {
    const char* term;
    const char* deviceAttributes;
    const char* told;
  } cases[] = {
      {"linux", "\x1b[?6c",
       "figure: terminal picture: symbols in the console's 16 colours, 67x25 cells of 80x25 (cells of 10x20), because "
       "TERM=linux is the Linux console, whose 16 colours are the CGA's"},
      {"rxvt-unicode-256color", "\x1b[?1;2c",
       "figure: terminal picture: symbols in 256 colours, 67x25 cells of 80x25 (cells of 10x20), because "
       "TERM=rxvt-unicode-256color shows 256 colours, not 24-bit"},
      {"xterm-256color", "\x1b[?62;22c",
       "figure: terminal picture: symbols in 24-bit colour, 67x25 cells of 80x25 (cells of 10x20), because the "
       "terminal answered, naming no picture protocol"},
  };
  for (const auto& c : cases) {
    FakeTerminalOptions options = figureOn({{"TERM", c.term}, {"PCSIM_TERMINAL_GRAPHICS", "auto?"}});
    options.deviceAttributes = c.deviceAttributes;
    std::string shown = shownByFigure(options);
    EXPECT_NE(shown.find(c.told), std::string::npos) << c.term << ": " << shown.substr(shown.rfind("\x1b[?1049l"));
  }
}

// The Linux console (TERM=linux on a pseudo-terminal, answering as the console does)
// has 16 colours in front and 8 behind: palette's bars in all the DAC's colours, still
// and cycling, are drawn with no bright background (SGR 100-107), and no 24-bit or
// 256-colour ones.
TEST(TerminalConsoleTest, TheConsoleIsSentNoColoursItLacks) {
  FakeTerminalOptions options = figureOn({{"TERM", "linux"}});
  options.arguments = {pctest::demoPath("palette").string()};
  options.deviceAttributes = "\x1b[?6c";
  FakeTerminal terminal(options);
  ASSERT_TRUE(eventually([&] {
    terminal.pump();
    return terminal.shown().find("\x1b[2J") != std::string::npos;
  }));
  // The first key starts the colours' cycling, the next ends it.
  terminal.type("x");
  EXPECT_FALSE(terminal.waitForExit(500ms, true).has_value());
  terminal.type("x");
  EXPECT_EQ(terminal.waitForExit(20s, true), 0);
  const std::string& shown = terminal.shown();
  size_t cleared = shown.find("\x1b[2J");
  ASSERT_NE(cleared, std::string::npos);
  std::vector<std::string> wrong;
  for (size_t at = shown.find("\x1b[", cleared); at != std::string::npos; at = shown.find("\x1b[", at + 2)) {
    size_t end = shown.find_first_not_of("0123456789;", at + 2);
    if (end == std::string::npos || shown[end] != 'm') continue;
    std::string parameters = shown.substr(at + 2, end - at - 2);
    std::vector<int> numbers{0};
    for (char c : parameters) {
      if (c == ';') {
        numbers.push_back(0);
      } else {
        numbers.back() = numbers.back() * 10 + (c - '0');
      }
    }
    for (int n : numbers) {
      if ((n >= 100 && n <= 107) || n == 38 || n == 48) wrong.push_back(parameters);
    }
  }
  EXPECT_EQ(wrong.size(), 0u) << (wrong.empty() ? "" : wrong.front());
}

// Ctrl+F1 as the terminal sends it, over figure's picture in a terminal of 40 columns:
// the hotkeys are told below the picture in rows that fit, and only those that do
// something there (no Alt+Enter: there is no window to make full screen).
TEST(TerminalHelpTest, TheHotkeysFitTheTerminalAndAreTheTerminals) {
  FakeTerminalOptions options = figureOn({});
  options.columns = 40;
  FakeTerminal terminal(options);
  ASSERT_TRUE(eventually([&] {
    terminal.pump();
    return terminal.shown().find("\x1b[2J") != std::string::npos;
  }));
  size_t before = terminal.shown().size();
  terminal.type("\x1b[1;5P");
  ASSERT_TRUE(eventually([&] {
    terminal.pump();
    return terminal.shown().find(
               "help\x1b[0m\x1b[K\x1b"
               "8",
               before) != std::string::npos;
  })) << "no help told";
  std::string shown = terminal.shown().substr(before);
  size_t start = shown.find(
      "\x1b"
      "7");
  size_t end = shown.find(
      "\x1b"
      "8",
      start);
  ASSERT_NE(start, std::string::npos);
  std::string told = shown.substr(start + 2, end - start - 2);
  // Each row: ESC [ ROW ; 1 H, reverse video, its text, the rest of the row cleared.
  std::string joined;
  int lastRow = 0;
  for (size_t at = 0; at < told.size();) {
    size_t text = told.find("\x1b[7m", at) + 4;
    size_t close = told.find("\x1b[0m\x1b[K", text);
    ASSERT_NE(close, std::string::npos) << told;
    lastRow = std::stoi(told.substr(at + 2));
    std::string row = told.substr(text, close - text);
    EXPECT_LE(row.size(), 40u) << row;
    joined += (joined.empty() ? "" : " ") + row;
    at = close + 7;
  }
  EXPECT_EQ(lastRow, 25);
  EXPECT_EQ(joined,
            "figure: Ctrl+F5 screenshot, Ctrl+Shift+F5 GIF, Ctrl+F6 save the run, Pause (or Ctrl+F2) pause, Ctrl+F7/F8 "
            "slower/faster, Ctrl+F9 step (Shift: to the next call), Ctrl+F3 inspector, Ctrl+F1 help");
  terminal.type("q");
  EXPECT_EQ(terminal.waitForExit(20s, true), 0);
}

TEST(TerminalChoiceTest, ADumbTerminalIsToldAsWhatItIs) {
  FakeTerminal terminal(figureOn({{"TERM", "dumb"}}));
  EXPECT_TRUE(eventually([&] {
    terminal.pump();
    return terminal.shown().find("running without a picture") != std::string::npos;
  }));
  EXPECT_NE(terminal.shown().find("figure: the terminal cannot move the cursor (TERM=dumb): running without a picture"),
            std::string::npos)
      << terminal.shown();
  terminal.type("q");
  EXPECT_EQ(terminal.waitForExit(20s, true), 0);
}

}  // namespace
}  // namespace hosttest
