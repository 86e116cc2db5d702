// The terminal host when its terminal is not what it was at the start, or not one to
// draw on: a terminal that hangs up under a demo that ignores SIGHUP (as under nohup)
// is gone and the run ends as one where no key can arrive; a terminal set back to line
// mode by another program (stty sane) is taken back into raw mode, so keys still end
// the demo; a demo told to draw in the terminal where it cannot says why, truly.

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "tests/hosts/live/ChildProcess.hpp"
#include "tests/hosts/live/PaneTest.hpp"
#include "tests/hosts/live/TmuxServer.hpp"
#include "tests/support/ScriptRun.hpp"
#include "tests/support/Waiting.hpp"

namespace hosttest {
namespace {

using pctest::eventually;

// A demo on a pseudo-terminal of the test's own, with SIGHUP ignored, that the test
// hangs up by closing the terminal's other end.
class HungUpRun {
 public:
  HungUpRun(const std::string& demo, const std::string& display) {
    std::string program = pctest::demoPath(demo).string();
    pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
    if (pid_ == 0) {
      signal(SIGHUP, SIG_IGN);
      for (const char* name : {"PCSIM_SCRIPT", "PCSIM_OUT", "DISPLAY", "WAYLAND_DISPLAY", "PCSIM_TERMINAL_FPS"}) {
        unsetenv(name);
      }
      setenv("TERM", "xterm-256color", 1);
      setenv("PCSIM_DISPLAY", display.c_str(), 1);
      execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    // Whatever the demo writes is taken, so that none of its writes waits.
    if (pid_ > 0) {
      reader_ = std::thread([this] {
        char bytes[4096];
        while (!hungUp_) {
          pollfd ready{master_, POLLIN, 0};
          if (poll(&ready, 1, 10) > 0 && read(master_, bytes, sizeof bytes) < 0 && errno != EINTR) break;
        }
      });
    }
  }
  ~HungUpRun() {
    if (pid_ > 0 && !status_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    hangUp();
  }

  bool started() const { return pid_ > 0; }
  // Whether the demo holds its terminal in raw mode (the two ends share the modes).
  bool terminalRaw() const {
    termios modes{};
    return tcgetattr(master_, &modes) == 0 && (modes.c_lflag & ICANON) == 0;
  }
  void hangUp() {
    if (master_ < 0) return;
    // The reader lets go of the terminal first: an end held by a read is not closed.
    hungUp_ = true;
    if (reader_.joinable()) reader_.join();
    close(master_);
    master_ = -1;
  }
  // The exit status (128 + the signal for one that ended it), once it has ended.
  std::optional<int> waitForExit(std::chrono::milliseconds timeout) {
    int status = 0;
    bool ended = eventually([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, timeout);
    if (!ended) return std::nullopt;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return status_;
  }

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  std::thread reader_;
  std::atomic<bool> hungUp_{false};
  std::optional<int> status_;
};

struct HangUpCase {
  const char* name;
  const char* demo;
  const char* display;
};

void PrintTo(const HangUpCase& c, std::ostream* out) { *out << c.name; }

class HungUpTerminalTest : public testing::TestWithParam<HangUpCase> {};

// figure waits for a key; portbits polls for one while it draws its chart.
INSTANTIATE_TEST_SUITE_P(Demos, HungUpTerminalTest,
                         testing::Values(HangUpCase{"FigureWaitingWithAPicture", "figure", "terminal"},
                                         HangUpCase{"FigureWaitingWithNoPicture", "figure", "none"},
                                         HangUpCase{"PortbitsPolling", "portbits", "none"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(HungUpTerminalTest, WithSighupIgnoredTheRunEndsAsOneWhereNoKeyCanArrive) {
  HungUpRun run(GetParam().demo, GetParam().display);
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(eventually([&] { return run.terminalRaw(); })) << GetParam().demo << " does not take its terminal";
  run.hangUp();
  std::optional<int> status = run.waitForExit(5s);
  ASSERT_TRUE(status.has_value()) << GetParam().demo << " still runs 5 s after its terminal hung up";
  EXPECT_EQ(*status, 124);
}

class TerminalChangesTest : public PaneTest {
 protected:
  std::string paneTerminalModes() {
    ProcessOptions stty;
    stty.arguments = {"stty", "-F", tmux_->paneFormat("#{pane_tty}"), "-a"};
    return runCommand(stty).output;
  }
  bool paneTerminalRaw() { return paneTerminalModes().find("-icanon") != std::string::npos; }
};

struct ModeChangeCase {
  const char* name;
  const char* demo;
  const char* display;
};

void PrintTo(const ModeChangeCase& c, std::ostream* out) { *out << c.name; }

class TerminalSetBackToLineModeTest : public TerminalChangesTest, public testing::WithParamInterface<ModeChangeCase> {};

INSTANTIATE_TEST_SUITE_P(Demos, TerminalSetBackToLineModeTest,
                         testing::Values(ModeChangeCase{"PortbitsPolling", "portbits", "none"},
                                         ModeChangeCase{"FigureWaiting", "figure", "none"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(TerminalSetBackToLineModeTest, TheDemoTakesRawModeBackAndAKeyEndsIt) {
  const ModeChangeCase& c = GetParam();
  startPaneScript(std::string("export PCSIM_DISPLAY=") + c.display + "\n", demoRunLines(c.demo));
  ASSERT_TRUE(demoPid(c.demo).has_value()) << c.demo << " is not found under the pane's shell";
  ASSERT_TRUE(eventually([&] { return paneTerminalRaw(); })) << c.demo << " does not take its terminal";

  ProcessOptions sane;
  sane.arguments = {"stty", "-F", tmux_->paneFormat("#{pane_tty}"), "sane"};
  ASSERT_EQ(runCommand(sane).exitStatus, 0);
  EXPECT_TRUE(eventually([&] { return paneTerminalRaw(); })) << "the terminal stays in line mode:\n"
                                                             << paneTerminalModes();
  tmux_->sendKeys("q");
  std::optional<int> status = waitForExitStatus();
  ASSERT_TRUE(status.has_value()) << c.demo << " still runs after a key typed in line mode";
  EXPECT_EQ(*status, 0) << demoErrors();
  expectTerminalGivenBack();
}

struct NoPictureCase {
  const char* name;
  const char* runLines;  // figure, its standard error into demo.err
  const char* message;
};

void PrintTo(const NoPictureCase& c, std::ostream* out) { *out << c.name; }

class NoTerminalPictureTest : public TerminalChangesTest, public testing::WithParamInterface<NoPictureCase> {};

INSTANTIATE_TEST_SUITE_P(
    Terminals, NoTerminalPictureTest,
    testing::Values(
        NoPictureCase{"DumbTerminal", "TERM=dumb FIGURE 2> demo.err",
                      "figure: the terminal cannot move the cursor (TERM=dumb): running without a picture\n"},
        NoPictureCase{"NoTerm", "env -u TERM FIGURE 2> demo.err",
                      "figure: the terminal cannot move the cursor (TERM is not set): running without a "
                      "picture\n"},
        NoPictureCase{"OutputToAFile", "FIGURE > out.txt 2> demo.err",
                      "figure: standard output is no terminal: running without a picture\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(NoTerminalPictureTest, SaysWhyThereIsNoPictureAndTakesKeys) {
  std::string runLines = GetParam().runLines;
  runLines.replace(runLines.find("FIGURE"), 6, "'" + pctest::demoPath("figure").string() + "'");
  startPaneScript("export PCSIM_DISPLAY=terminal\n", runLines + "\nstatus=$?\n");
  ASSERT_TRUE(eventually([&] { return demoErrors() == GetParam().message; })) << demoErrors();
  ASSERT_TRUE(eventually([&] { return paneTerminalRaw(); })) << "figure does not take its terminal";
  tmux_->sendKeys("x");
  std::optional<int> status = waitForExitStatus();
  ASSERT_TRUE(status.has_value()) << "figure still runs after a key";
  EXPECT_EQ(*status, 0) << demoErrors();
  EXPECT_EQ(demoErrors(), GetParam().message);
  expectTerminalGivenBack();
}

}  // namespace
}  // namespace hosttest
