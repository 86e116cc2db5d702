#pragma once
// Runs a program as a child process with an environment and a working folder of the
// test's choosing, and reports what it left behind: its exit status, its standard
// error, its peak resident memory, and the processes that it started and did not wait
// for (the test process adopts them, so none escapes to init unnoticed).

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace robustness {

struct ChildRunOptions {
  std::vector<std::string> arguments;  // the program first
  // Variables set (or replaced) in the child's copy of the test's environment.
  std::vector<std::pair<std::string, std::string>> environment;
  std::filesystem::path workingFolder;
  int timeoutSeconds = 300;
};

struct ChildRunResult {
  int exitStatus = -1;  // 128 + the signal for a child killed by a signal
  bool timedOut = false;
  std::string standardError;
  long maxResidentKb = 0;
  // Processes of the child's that were still there when it had ended, running or not
  // waited for; they are killed and reaped.
  int processesLeftBehind = 0;
};

ChildRunResult runChild(const ChildRunOptions& options);

}  // namespace robustness
