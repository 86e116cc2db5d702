// The terminal host in a real terminal (a tmux pane of 80x25): a text demo's screen
// mirrored line for line as the scripted run dumps it, a key typed in the pane ending
// it, and the terminal given back as it was found (the same stty settings, the normal
// screen, the cursor shown) after a normal end, after the signals that end a run, and
// after a graphics demo that showed its picture in a window.

#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <memory>

#include "ChildProcess.hpp"
#include "ProcessTable.hpp"
#include "ScriptRun.hpp"
#include "TmuxServer.hpp"
#include "VirtualDisplay.hpp"
#include "XClient.hpp"

namespace hosttest {
namespace {

constexpr size_t screenRows = 25;

class TerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!programInstalled("tmux")) GTEST_SKIP() << "tmux is not installed";
    folder_ = pctest::freshFolder();
  }

  void TearDown() override {
    tmux_.reset();
    display_.reset();
    if (!folder_.empty() && !HasFailure()) std::filesystem::remove_all(folder_);
    if (HasFailure()) std::cerr << "files of the run kept in " << folder_ << "\n";
  }

  // Runs the demo in the pane from a small shell script that notes the terminal's
  // settings before and after, and the demo's exit status; the shell then stays, so
  // that the pane's state can be read. The shell outlives Ctrl+C (a caught signal is
  // reset to its default in the demo).
  void startInPane(const std::string& demo, const std::string& displayName = "") {
    std::filesystem::path script = folder_ / "pane.sh";
    std::ofstream(script) << "trap : INT\n"
                          << "ulimit -c 0\n"
                          << "unset PCSIM_SCRIPT PCSIM_OUT WAYLAND_DISPLAY DISPLAY\n"
                          << (displayName.empty() ? "" : "export DISPLAY=" + displayName + "\n")
                          << "stty -a > stty-before.txt\n"
                          << "'" << pctest::demoPath(demo).string() << "' 2> demo.err\n"
                          << "status=$?\n"
                          << "stty -a > stty-after.txt\n"
                          << "echo $status > status.tmp && mv status.tmp status.txt\n"
                          << "exec sleep 600\n";
    tmux_ = std::make_unique<TmuxServer>(folder_, script);
    ASSERT_TRUE(tmux_->started()) << "tmux did not start: " << tmux_->startError();
  }

  // The demo's exit status as the shell saw it, once it has ended.
  std::optional<int> waitForExitStatus() {
    std::filesystem::path statusFile = folder_ / "status.txt";
    if (!eventually([&] { return std::filesystem::exists(statusFile); })) return std::nullopt;
    return std::stoi(readWholeFile(statusFile));
  }

  bool screenShows(const std::vector<std::string>& expected) {
    return eventually([&] { return tmux_->screenLines() == expected; });
  }

  // The demo, the one child of the pane's shell.
  std::optional<pid_t> demoPid() {
    std::optional<pid_t> shell = tmux_->panePid();
    if (!shell) return std::nullopt;
    std::vector<pid_t> children;
    eventually([&] {
      children = pctest::childrenOf(*shell);
      return children.size() == 1;
    });
    if (children.size() != 1) return std::nullopt;
    return children.front();
  }

  void expectTerminalGivenBack() {
    std::string before = readWholeFile(folder_ / "stty-before.txt");
    EXPECT_NE(before, "");
    EXPECT_EQ(readWholeFile(folder_ / "stty-after.txt"), before);
    EXPECT_EQ(tmux_->paneFormat("#{alternate_on}"), "0") << "the pane is still on the alternate screen";
    EXPECT_EQ(tmux_->paneFormat("#{cursor_flag}"), "1") << "the cursor is still hidden";
  }

  std::string demoErrors() { return readWholeFile(folder_ / "demo.err"); }

  std::filesystem::path folder_;
  std::unique_ptr<VirtualDisplay> display_;
  std::unique_ptr<TmuxServer> tmux_;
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
    std::optional<pid_t> demo = demoPid();
    ASSERT_TRUE(demo.has_value()) << "portbits is not found under the pane's shell";
    kill(*demo, GetParam().signalNumber);
  }
  std::optional<int> status = waitForExitStatus();
  ASSERT_TRUE(status.has_value()) << "portbits still runs after " << GetParam().name;
  EXPECT_EQ(*status, 128 + GetParam().signalNumber) << demoErrors();
  expectTerminalGivenBack();
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminalSignalTest,
                         ::testing::Values(EndingSignal{"CtrlC", SIGINT, "C-c"},
                                           EndingSignal{"Sigterm", SIGTERM, nullptr},
                                           EndingSignal{"Sighup", SIGHUP, nullptr},
                                           EndingSignal{"Sigquit", SIGQUIT, nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TerminalTest, GraphicsDemoInAWindowLeavesTheTerminalAsItWas) {
  if (!programInstalled("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  display_ = std::make_unique<VirtualDisplay>(folder_);
  ASSERT_TRUE(display_->ready()) << "Xvfb did not start: " << readWholeFile(folder_ / "xvfb.log");
  XClient x(display_->name());
  ASSERT_TRUE(x.connected());

  startInPane("figure", display_->name());
  std::optional<unsigned long> window;
  ASSERT_TRUE(eventually([&] {
    window = x.findWindow("figure");
    return window.has_value();
  })) << "no window titled figure; "
      << demoErrors();
  // A demo that puts no text on the screen leaves the terminal's screen alone.
  EXPECT_EQ(tmux_->paneFormat("#{alternate_on}"), "0");

  x.sendKey(*window, "space");
  std::optional<int> status = waitForExitStatus();
  ASSERT_TRUE(status.has_value()) << "figure still runs after a key in its window";
  EXPECT_EQ(*status, 0) << demoErrors();
  expectTerminalGivenBack();
}

}  // namespace
}  // namespace hosttest
