#pragma once
// A test that runs a demo in a tmux pane of its own, from a small shell script that
// notes the terminal's settings before and after the run and the demo's exit status,
// then stays, so that the pane's state can be read. The shell outlives Ctrl+C (a caught
// signal is reset to its default in the demo). The run's files are kept in the test's
// folder when it fails.

#include <gtest/gtest.h>
#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "tests/hosts/live/TmuxServer.hpp"

namespace hosttest {

class PaneTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The script runs in bash, with no display and none of the project's settings
  // unless setupLines gives them; runLines run the demo and set `status`; afterLines
  // run once the terminal's settings after the run are noted.
  void startPaneScript(const std::string& setupLines, const std::string& runLines, const std::string& afterLines = "");
  // The lines that run the demo, its standard error into demo.err.
  static std::string demoRunLines(const std::string& demo);

  // The demo's exit status as the shell saw it, once it has ended.
  std::optional<int> waitForExitStatus();
  // The pane shell's child that runs the demo: not the stty that notes the terminal's
  // settings before it, nor the shell's fork before it starts the demo.
  std::optional<pid_t> demoPid(const std::string& demo);
  // The same stty settings as before the run, the normal screen, the cursor shown and
  // the mouse no longer reported.
  void expectTerminalGivenBack();
  std::string demoErrors();

  std::filesystem::path folder_;
  std::unique_ptr<TmuxServer> tmux_;
};

}  // namespace hosttest
