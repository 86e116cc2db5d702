// The terminal host in a real terminal (a tmux pane of 80x25): a text demo's screen
// mirrored line for line as the scripted run dumps it, a key typed in the pane ending
// it, and the terminal given back as it was found (the same stty settings, the normal
// screen, the cursor shown) after a normal end, after the signals that end a run, and
// after a graphics demo that showed its picture in a window.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "tests/hosts/live/ChildProcess.hpp"
#include "tests/hosts/live/PaneTest.hpp"
#include "tests/hosts/live/TmuxServer.hpp"
#include "tests/hosts/live/VirtualDisplay.hpp"
#include "tests/hosts/live/XClient.hpp"
#include "tests/support/GifReading.hpp"
#include "tests/support/ProcessTable.hpp"
#include "tests/support/ScriptRun.hpp"
#include "tests/support/Waiting.hpp"

namespace hosttest {
namespace {

constexpr size_t screenRows = 25;

class TerminalTest : public PaneTest {
 protected:
  void TearDown() override {
    tmux_.reset();
    display_.reset();
    PaneTest::TearDown();
  }

  // Runs the demo in the pane, on the display named if any.
  void startInPane(const std::string& demo, const std::string& displayName = "") {
    startShellInPane(demoRunLines(demo), displayName);
  }

  // The same with the lines that run the demo and set `status` given; `after` runs
  // once the terminal's settings after the run are noted.
  void startShellInPane(const std::string& runLines, const std::string& displayName = "",
                        const std::string& after = "") {
    startPaneScript(displayName.empty() ? "" : "export DISPLAY=" + displayName + "\n", runLines, after);
  }

  bool screenShows(const std::vector<std::string>& expected) {
    return pctest::eventually([&] { return tmux_->screenLines() == expected; });
  }

  std::unique_ptr<VirtualDisplay> display_;
};

// portbits' chart with no joystick, as the scripted run dumps it.
std::vector<std::string> portbitsChart() {
  auto run = pctest::runDemo("portbits", "wait 5ms\nsnap chart\nkey x\n");
  EXPECT_EQ(run.exitStatus, 0) << run.standardError;
  return trimmedLines(run.snapshot("chart").text, screenRows);
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

TEST_F(TerminalTest, MirrorsTheTextScreenAndGivesTheTerminalBackAfterAKey) {
  std::vector<std::string> chart = portbitsChart();
  ASSERT_EQ(chart.size(), screenRows);
  ASSERT_EQ(chart[6], "         Port 201h status bits:");

  startInPane("portbits");
  EXPECT_TRUE(screenShows(chart)) << "the pane shows\n"
                                  << joined(tmux_->screenLines()) << "expected\n"
                                  << joined(chart);
  EXPECT_EQ(tmux_->paneFormat("#{alternate_on}"), "1") << "the mirror is not on the alternate screen";
  EXPECT_EQ(tmux_->paneFormat("#{cursor_flag}"), "0") << "portbits hides the cursor";

  tmux_->sendKeys("x");
  std::optional<int> status = waitForExitStatus();
  ASSERT_TRUE(status.has_value()) << "portbits still runs after a key";
  EXPECT_EQ(*status, 0) << demoErrors();
  expectTerminalGivenBack();
  // The chart stays readable on the normal screen, as plain lines.
  std::vector<std::string> after = tmux_->screenLines();
  EXPECT_NE(std::find(after.begin(), after.end(), chart[6]), after.end()) << joined(after);
  EXPECT_EQ(demoErrors(), "");
}

TEST_F(TerminalTest, CtrlShiftF5RecordsAndCtrlCFinishesTheRecordingBeforeTheRunEnds) {
  std::vector<std::string> chart = portbitsChart();
  startInPane("portbits");
  ASSERT_TRUE(screenShows(chart)) << "the pane shows\n" << joined(tmux_->screenLines());
  tmux_->sendKeys("C-S-F5");
  const std::string started = "portbits: recording portbits-1.gif (Ctrl+Shift+F5 stops it)\n";
  ASSERT_TRUE(pctest::eventually([&] { return demoErrors() == started; })) << demoErrors();
  tmux_->sendKeys("C-c");
  std::optional<int> status = waitForExitStatus();
  ASSERT_TRUE(status.has_value()) << "portbits still runs after Ctrl+C";
  EXPECT_EQ(*status, 128 + SIGINT) << demoErrors();
  expectTerminalGivenBack();
  EXPECT_EQ(demoErrors(), started + "portbits: recording saved as portbits-1.gif\n");
  pctest::Gif gif = pctest::readGif(folder_ / "portbits-1.gif");
  ASSERT_EQ(gif.error, "");
  EXPECT_EQ(gif.width, 640);
  EXPECT_EQ(gif.height, 480);
  EXPECT_FALSE(gif.frames.empty());
}

TEST_F(TerminalTest, TheRecordingKeysAliasesStartAndStopAndCtrlF5TakesAScreenshot) {
  std::vector<std::string> chart = portbitsChart();
  startInPane("portbits");
  ASSERT_TRUE(screenShows(chart)) << "the pane shows\n" << joined(tmux_->screenLines());
  std::string expected = "portbits: recording portbits-1.gif (Ctrl+Shift+F5 stops it)\n";
  tmux_->sendKeys("C-M-S-F5");
  ASSERT_TRUE(pctest::eventually([&] { return demoErrors() == expected; })) << demoErrors();
  expected += "portbits: recording saved as portbits-1.gif\n";
  tmux_->sendKeys("C-M-F5");
  ASSERT_TRUE(pctest::eventually([&] { return demoErrors() == expected; })) << demoErrors();
  expected += "portbits: screenshot saved as portbits-2.png\n";
  tmux_->sendKeys("C-F5");
  ASSERT_TRUE(pctest::eventually([&] { return demoErrors() == expected; })) << demoErrors();
  // Ctrl+F2 pauses (a terminal sends nothing for Pause) and goes on; the keys typed
  // nothing, so the demo still runs until a key.
  expected += "portbits: paused (Pause or Ctrl+F2 goes on)\n";
  tmux_->sendKeys("C-F2");
  ASSERT_TRUE(pctest::eventually([&] { return demoErrors() == expected; })) << demoErrors();
  expected += "portbits: running again\n";
  tmux_->sendKeys("C-F2");
  ASSERT_TRUE(pctest::eventually([&] { return demoErrors() == expected; })) << demoErrors();
  tmux_->sendKeys("q");
  std::optional<int> status = waitForExitStatus();
  ASSERT_TRUE(status.has_value()) << "portbits still runs after a key";
  EXPECT_EQ(*status, 0) << demoErrors();
  EXPECT_EQ(demoErrors(), expected);
  EXPECT_EQ(pctest::readGif(folder_ / "portbits-1.gif").error, "");
  EXPECT_TRUE(std::filesystem::exists(folder_ / "portbits-2.png"));
}

struct EndingSignal {
  const char* name;
  int signalNumber;
  const char* keys;  // typed in the pane instead of sent with kill(), if any
};

void PrintTo(const EndingSignal& ending, std::ostream* out) { *out << ending.name; }

class TerminalSignalTest : public TerminalTest, public ::testing::WithParamInterface<EndingSignal> {};

TEST_P(TerminalSignalTest, GivesTheTerminalBackWhenASignalEndsTheRun) {
  std::vector<std::string> chart = portbitsChart();
  startInPane("portbits");
  ASSERT_TRUE(screenShows(chart)) << "the pane shows\n" << joined(tmux_->screenLines());

  if (GetParam().keys != nullptr) {
    tmux_->sendKeys(GetParam().keys);
  } else {
    std::optional<pid_t> demo = demoPid("portbits");
    ASSERT_TRUE(demo.has_value()) << "portbits is not found under the pane's shell";
    kill(*demo, GetParam().signalNumber);
  }
  std::optional<int> status = waitForExitStatus();
  ASSERT_TRUE(status.has_value()) << "portbits still runs after " << GetParam().name;
  EXPECT_EQ(*status, 128 + GetParam().signalNumber) << demoErrors();
  expectTerminalGivenBack();
  // The last screen stays readable on the normal screen, as after an end by a key.
  std::vector<std::string> after = tmux_->screenLines();
  EXPECT_NE(std::find(after.begin(), after.end(), chart[6]), after.end()) << joined(after);
}

// Every signal whose default action ends the process.
INSTANTIATE_TEST_SUITE_P(
    Signals, TerminalSignalTest,
    ::testing::Values(EndingSignal{"CtrlC", SIGINT, "C-c"}, EndingSignal{"CtrlBackslash", SIGQUIT, "C-\\"},
                      EndingSignal{"Sigterm", SIGTERM, nullptr}, EndingSignal{"Sighup", SIGHUP, nullptr},
                      EndingSignal{"Sigquit", SIGQUIT, nullptr}, EndingSignal{"Sigusr1", SIGUSR1, nullptr},
                      EndingSignal{"Sigusr2", SIGUSR2, nullptr}, EndingSignal{"Sigalrm", SIGALRM, nullptr},
                      EndingSignal{"Sigvtalrm", SIGVTALRM, nullptr}, EndingSignal{"Sigprof", SIGPROF, nullptr},
                      EndingSignal{"Sigxcpu", SIGXCPU, nullptr}, EndingSignal{"Sigxfsz", SIGXFSZ, nullptr},
                      EndingSignal{"Sigpwr", SIGPWR, nullptr}, EndingSignal{"Sigsys", SIGSYS, nullptr},
                      EndingSignal{"Sigtrap", SIGTRAP, nullptr}, EndingSignal{"Sigbus", SIGBUS, nullptr},
                      EndingSignal{"Sigfpe", SIGFPE, nullptr}, EndingSignal{"Sigill", SIGILL, nullptr},
                      EndingSignal{"Sigsegv", SIGSEGV, nullptr}, EndingSignal{"Sigabrt", SIGABRT, nullptr},
                      EndingSignal{"Sigpipe", SIGPIPE, nullptr}, EndingSignal{"Sigio", SIGIO, nullptr},
                      EndingSignal{"Sigstkflt", SIGSTKFLT, nullptr}, EndingSignal{"Sigrtmin", SIGRTMIN, nullptr},
                      EndingSignal{"Sigrtmax", SIGRTMAX, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// An ending signal followed at once by Ctrl+Z: the stop must not take the terminal
// again while the first signal gives it back and ends the run.
TEST_P(TerminalSignalTest, AStopRightAfterAnEndingSignalDoesNotTakeTheTerminalAgain) {
  if (GetParam().keys != nullptr) GTEST_SKIP() << "signals sent with kill() only";
  std::vector<std::string> chart = portbitsChart();
  startInPane("portbits");
  ASSERT_TRUE(screenShows(chart)) << "the pane shows\n" << joined(tmux_->screenLines());
  std::optional<pid_t> demo = demoPid("portbits");
  ASSERT_TRUE(demo.has_value());
  kill(*demo, GetParam().signalNumber);
  kill(*demo, SIGTSTP);
  std::optional<int> status;
  // A demo that stopped all the same is let go on, to see what it leaves.
  ASSERT_TRUE(pctest::eventually([&] {
    std::filesystem::path statusFile = folder_ / "status.txt";
    if (std::filesystem::exists(statusFile)) return true;
    kill(*demo, SIGCONT);
    return false;
  })) << "portbits still runs";
  status = std::stoi(readWholeFile(folder_ / "status.txt"));
  EXPECT_EQ(*status, 128 + GetParam().signalNumber) << demoErrors();
  expectTerminalGivenBack();
}

// The plain lines that a normal end leaves: the rows from the first to the last that is
// not blank.
std::string plainLines(std::vector<std::string> lines) {
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  size_t first = 0;
  while (first < lines.size() && lines[first].empty()) ++first;
  return joined(std::vector<std::string>(lines.begin() + long(first), lines.end()));
}

// The process's read calls and the bytes they read, from /proc/PID/io.
struct ReadCounts {
  long long calls = -1;
  long long bytes = -1;
};

ReadCounts readCounts(pid_t process) {
  ReadCounts counts;
  std::ifstream io("/proc/" + std::to_string(process) + "/io");
  for (std::string name; io >> name;) {
    long long value = 0;
    if (!(io >> value)) break;
    if (name == "syscr:") counts.calls = value;
    if (name == "rchar:") counts.bytes = value;
  }
  return counts;
}

// Whether the demo is in its loop, polling the terminal over and over: the host reads
// its terminal only from the demo's own calls, which start once the demo has drawn its
// screen, and then finds nothing there again and again. Loading and starting, before,
// read bytes.
bool pollsAnEmptyTerminal(pid_t demo) {
  constexpr long long emptyReads = 20;
  ReadCounts since = readCounts(demo);
  return pctest::eventually([&] {
    ReadCounts now = readCounts(demo);
    if (now.calls < 0 || now.bytes != since.bytes) {
      since = now;
      return false;
    }
    return now.calls - since.calls >= emptyReads;
  });
}

struct FileEnding {
  const char* name;
  const char* keys;  // typed in the pane; otherwise SIGTERM
};

void PrintTo(const FileEnding& ending, std::ostream* out) { *out << ending.name; }

class OutputToAFileTest : public TerminalTest, public ::testing::WithParamInterface<FileEnding> {};

TEST_P(OutputToAFileTest, GetsTheLastTextScreenHoweverTheRunEnds) {
  std::vector<std::string> chart = portbitsChart();
  startShellInPane("'" + pctest::demoPath("portbits").string() + "' > out.txt 2> demo.err\nstatus=$?\n");
  std::optional<pid_t> demo = demoPid("portbits");
  ASSERT_TRUE(demo.has_value());
  // The demo takes the pane's terminal (raw keys), starts the host and then draws the
  // chart and reaches its loop.
  std::string paneTerminal = tmux_->paneFormat("#{pane_tty}");
  ProcessOptions stty;
  stty.arguments = {"stty", "-F", paneTerminal, "-a"};
  ASSERT_TRUE(pctest::eventually([&] { return runCommand(stty).output.find("-icanon") != std::string::npos; }))
      << "portbits does not take its terminal";
  // Only then is the chart on its screen; a key typed before it would be flushed, and a
  // signal would end the run with the chart not yet drawn.
  ASSERT_TRUE(pollsAnEmptyTerminal(*demo)) << "portbits does not reach its loop";
  if (GetParam().keys != nullptr) {
    tmux_->sendKeys(GetParam().keys);
  } else {
    kill(*demo, SIGTERM);
  }
  ASSERT_TRUE(waitForExitStatus().has_value()) << "portbits still runs";
  EXPECT_EQ(readWholeFile(folder_ / "out.txt"), plainLines(chart));
  expectTerminalGivenBack();
}

INSTANTIATE_TEST_SUITE_P(Endings, OutputToAFileTest,
                         ::testing::Values(FileEnding{"Key", "x"}, FileEnding{"CtrlC", "C-c"},
                                           FileEnding{"Sigterm", nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TerminalTest, KeysComeFromTheTerminalWhenStandardInputIsNone) {
  std::vector<std::string> chart = portbitsChart();
  startShellInPane("'" + pctest::demoPath("portbits").string() + "' < /dev/null 2> demo.err\nstatus=$?\n");
  ASSERT_TRUE(screenShows(chart)) << "the pane shows\n" << joined(tmux_->screenLines());
  tmux_->sendKeys("x");
  std::optional<int> status = waitForExitStatus();
  ASSERT_TRUE(status.has_value()) << "portbits still runs after a key typed in its terminal";
  EXPECT_EQ(*status, 0) << demoErrors();
  expectTerminalGivenBack();
}

TEST_F(TerminalTest, ADumbTerminalGetsPlainLinesAndNoEscapeSequences) {
  std::vector<std::string> chart = portbitsChart();
  startShellInPane("TERM=dumb '" + pctest::demoPath("portbits").string() + "' 2> demo.err\nstatus=$?\n");
  std::optional<pid_t> demo = demoPid("portbits");
  ASSERT_TRUE(demo.has_value());
  // In its loop, with the chart drawn: a key typed before would be flushed.
  ASSERT_TRUE(pollsAnEmptyTerminal(*demo)) << "portbits does not reach its loop";
  EXPECT_EQ(tmux_->paneFormat("#{alternate_on}"), "0");
  std::vector<std::string> during = tmux_->screenLines();
  EXPECT_EQ(std::find(during.begin(), during.end(), chart[6]), during.end()) << joined(during);
  tmux_->sendKeys("x");
  std::optional<int> status = waitForExitStatus();
  ASSERT_TRUE(status.has_value()) << "portbits still runs after a key";
  EXPECT_EQ(*status, 0) << demoErrors();
  expectTerminalGivenBack();
  EXPECT_TRUE(pctest::eventually([&] {
    std::vector<std::string> after = tmux_->screenLines();
    return std::find(after.begin(), after.end(), chart[6]) != after.end();
  })) << joined(tmux_->screenLines());
}

TEST_F(TerminalTest, UnreadInputIsDroppedNotHandedToTheShell) {
  std::vector<std::string> chart = portbitsChart();
  // After the run, whatever the terminal still holds is read as the shell would.
  startShellInPane("'" + pctest::demoPath("portbits").string() + "' 2> demo.err\nstatus=$?\n", "",
                   "timeout --foreground 2 cat > leftover.txt\n");
  ASSERT_TRUE(screenShows(chart)) << "the pane shows\n" << joined(tmux_->screenLines());
  std::string paste;
  for (int line = 0; paste.size() < 100'000; ++line) paste += "echo pasted line " + std::to_string(line) + "\n";
  std::ofstream(folder_ / "paste.txt") << paste;
  tmux_->paste(folder_ / "paste.txt");
  std::optional<int> status = waitForExitStatus();
  ASSERT_TRUE(status.has_value()) << "portbits still runs after a paste";
  EXPECT_EQ(*status, 0) << demoErrors();
  expectTerminalGivenBack();
  std::string leftover = readWholeFile(folder_ / "leftover.txt");
  EXPECT_EQ(leftover.size(), 0u) << std::count(leftover.begin(), leftover.end(), '\n') << " lines were left, from "
                                 << leftover.substr(0, 40);
}

TEST_F(TerminalTest, AHeldKeysRepeatsAreDroppedNotHandedToTheShell) {
  std::vector<std::string> chart = portbitsChart();
  startShellInPane("'" + pctest::demoPath("portbits").string() + "' 2> demo.err\nstatus=$?\n", "",
                   "timeout --foreground 2 cat > leftover.txt\n");
  ASSERT_TRUE(screenShows(chart)) << "the pane shows\n" << joined(tmux_->screenLines());
  // A key held for half a second: its repeats keep coming after the first ends the run.
  tmux_->holdKey("x", 20, 25ms);
  tmux_->sendKeys("Enter");
  std::optional<int> status = waitForExitStatus();
  ASSERT_TRUE(status.has_value()) << "portbits still runs after a key";
  EXPECT_EQ(*status, 0) << demoErrors();
  EXPECT_EQ(readWholeFile(folder_ / "leftover.txt"), "");
}

// A demo started in the background is not stopped by the terminal: it runs on, leaves
// the terminal alone, and takes it once brought to the foreground.
TEST_F(TerminalTest, ADemoStartedInTheBackgroundRunsAndTakesTheTerminalOnFg) {
  std::vector<std::string> chart = portbitsChart();
  startShellInPane("set -m\n'" + pctest::demoPath("portbits").string() +
                   "' 2> demo.err &\necho $! > demo.pid\n"
                   "while [ ! -e go ]; do sleep 0.05; done\nfg\nstatus=$?\n");
  ASSERT_TRUE(pctest::eventually([&] { return std::filesystem::exists(folder_ / "demo.pid"); }));
  pid_t demo = std::stoi(readWholeFile(folder_ / "demo.pid"));
  // It runs: its CPU time grows by a fifth of a second (portbits spins), and it is never
  // seen stopped meanwhile.
  struct Look {
    bool gone = false;
    bool stopped = false;
    long ticks = 0;  // user and system time, in clock ticks
  };
  auto look = [&] {
    Look seen;
    std::istringstream stat(readWholeFile("/proc/" + std::to_string(demo) + "/stat"));
    std::string text = stat.str();
    size_t state = text.rfind(") ");
    if (state == std::string::npos) return Look{true};
    std::istringstream fields(text.substr(state + 2));
    std::string field;
    std::vector<std::string> values;
    while (fields >> field) values.push_back(field);
    seen.stopped = values.at(0) == "T";
    seen.ticks = std::stol(values.at(11)) + std::stol(values.at(12));  // utime, stime
    return seen;
  };
  const long ticksAtStart = look().ticks;
  // 40 ms of CPU time: a demo whose screen stays as it is counts as waiting and sleeps
  // between its looks at the input, so it takes a few seconds to spend them.
  const long ticksToRun = sysconf(_SC_CLK_TCK) / 25;
  Look last;
  ASSERT_TRUE(pctest::eventually([&] {
    last = look();
    return last.gone || last.stopped || last.ticks >= ticksAtStart + ticksToRun;
  }));
  ASSERT_FALSE(last.gone) << "portbits has gone: " << demoErrors();
  ASSERT_FALSE(last.stopped) << "portbits was stopped in the background";
  EXPECT_EQ(tmux_->paneFormat("#{alternate_on}"), "0") << "the background run took the screen";

  std::ofstream(folder_ / "go") << "";
  EXPECT_TRUE(screenShows(chart)) << "the pane shows\n" << joined(tmux_->screenLines());
  tmux_->sendKeys("x");
  std::optional<int> status = waitForExitStatus();
  ASSERT_TRUE(status.has_value()) << "portbits still runs after a key";
  EXPECT_EQ(*status, 0) << demoErrors();
  expectTerminalGivenBack();
}

TEST_F(TerminalTest, GraphicsDemoInAWindowLeavesTheTerminalAsItWas) {
  if (!programInstalled("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  display_ = std::make_unique<VirtualDisplay>(folder_);
  ASSERT_TRUE(display_->ready()) << "Xvfb did not start: " << readWholeFile(folder_ / "xvfb.log");
  XClient x(display_->name());
  ASSERT_TRUE(x.connected());

  startInPane("figure", display_->name());
  std::optional<unsigned long> window;
  ASSERT_TRUE(pctest::eventually([&] {
    window = x.findWindow("figure");
    return window.has_value();
  })) << "no window titled figure; "
      << demoErrors();
  // A demo that puts no text on the screen leaves the terminal's screen alone.
  EXPECT_EQ(tmux_->paneFormat("#{alternate_on}"), "0");

  x.pressKeys(*window, {"space"});
  std::optional<int> status = waitForExitStatus();
  ASSERT_TRUE(status.has_value()) << "figure still runs after a key in its window";
  EXPECT_EQ(*status, 0) << demoErrors();
  expectTerminalGivenBack();
}

TEST_F(TerminalTest, ALostDisplayGivesTheTerminalBackWithItsOwnMessage) {
  if (!programInstalled("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  display_ = std::make_unique<VirtualDisplay>(folder_);
  ASSERT_TRUE(display_->ready()) << "Xvfb did not start: " << readWholeFile(folder_ / "xvfb.log");
  {
    XClient x(display_->name());
    ASSERT_TRUE(x.connected());
    startInPane("figure", display_->name());
    ASSERT_TRUE(pctest::eventually([&] { return x.findWindow("figure").has_value(); }))
        << "no window; " << demoErrors();
  }
  display_.reset();
  std::optional<int> status = waitForExitStatus();
  ASSERT_TRUE(status.has_value()) << "figure still runs without its display";
  EXPECT_EQ(*status, 3);
  EXPECT_EQ(demoErrors(), "figure: lost the connection to the display\n");
  expectTerminalGivenBack();
}

}  // namespace
}  // namespace hosttest
