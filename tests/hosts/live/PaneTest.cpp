/*
 * Runs a demo from a shell script in a tmux pane and learns how it went through files that the
 * script leaves in the test's folder. A test starts the script first, because the process and
 * terminal checks query the tmux server made there. The terminal check belongs after the wait for
 * the exit status, as the script writes the later stty settings before the status.
 */
#include "tests/hosts/live/PaneTest.hpp"

#include <fstream>
#include <iostream>
#include <vector>

#include "tests/hosts/live/ChildProcess.hpp"
#include "tests/support/ProcessTable.hpp"
#include "tests/support/ScriptRun.hpp"
#include "tests/support/Waiting.hpp"

namespace hosttest {

void PaneTest::SetUp() {
  if (!programInstalled("tmux")) GTEST_SKIP() << "tmux is not installed";
  folder_ = pctest::freshFolder();
}

void PaneTest::TearDown() {
  tmux_.reset();
  // The folder is empty when SetUp skipped the test, since TearDown runs even then.
  if (!folder_.empty() && !HasFailure()) std::filesystem::remove_all(folder_);
  if (HasFailure()) std::cerr << "files of the run kept in " << folder_ << "\n";
}

void PaneTest::startPaneScript(const std::string& setupLines, const std::string& runLines,
                               const std::string& afterLines) {
  std::filesystem::path script = folder_ / "pane.sh";
  // The temporary stream closes at the end of this statement, so the script is fully written
  // before tmux starts. Renaming status.tmp makes status.txt appear complete, so a poll cannot
  // read it half written.
  std::ofstream(script) << "[ -n \"$BASH_VERSION\" ] || exec bash \"$0\"\n"
                        << "trap : INT\n"
                        << "ulimit -c 0\n"
                        << "unset PCSIM_SCRIPT PCSIM_OUT WAYLAND_DISPLAY DISPLAY PCSIM_DISPLAY PCSIM_TERMINAL_FPS\n"
                        << setupLines << "stty -a > stty-before.txt\n"
                        << runLines << "stty -a > stty-after.txt\n"
                        << afterLines << "echo $status > status.tmp && mv status.tmp status.txt\n"
                        << "exec sleep 600\n";
  tmux_ = std::make_unique<TmuxServer>(folder_, script);
  ASSERT_TRUE(tmux_->started()) << "tmux did not start: " << tmux_->startError();
}

std::string PaneTest::demoRunLines(const std::string& demo) {
  // `$?` must be read straight after the demo, before another command replaces it.
  return "'" + pctest::demoPath(demo).string() + "' 2> demo.err\nstatus=$?\n";
}

std::optional<int> PaneTest::waitForExitStatus() {
  std::filesystem::path statusFile = folder_ / "status.txt";
  if (!pctest::eventually([&] { return std::filesystem::exists(statusFile); })) return std::nullopt;
  return std::stoi(readWholeFile(statusFile));
}

std::optional<pid_t> PaneTest::demoPid(const std::string& demo) {
  std::optional<pid_t> shell = tmux_->panePid();
  if (!shell) return std::nullopt;
  std::vector<pid_t> children;
  bool found = pctest::eventually([&] {
    children = pctest::childrenOf(*shell);
    // The name in comm changes when the forked child executes the demo. Linux cuts it to 15
    // characters, so a longer demo name would not match.
    return children.size() == 1 && readWholeFile("/proc/" + std::to_string(children.front()) + "/comm") == demo + "\n";
  });
  if (!found) return std::nullopt;
  return children.front();
}

void PaneTest::expectTerminalGivenBack() {
  std::string before = readWholeFile(folder_ / "stty-before.txt");
  // Without this, two empty readings would compare equal and pass.
  EXPECT_NE(before, "");
  EXPECT_EQ(readWholeFile(folder_ / "stty-after.txt"), before);
  EXPECT_EQ(tmux_->paneFormat("#{alternate_on}"), "0") << "the pane is still on the alternate screen";
  EXPECT_EQ(tmux_->paneFormat("#{cursor_flag}"), "1") << "the cursor is still hidden";
  EXPECT_EQ(tmux_->paneFormat("#{mouse_any_flag}#{mouse_sgr_flag}"), "00") << "the mouse is still reported";
}

std::string PaneTest::demoErrors() { return readWholeFile(folder_ / "demo.err"); }

}  // namespace hosttest
