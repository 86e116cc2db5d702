#pragma once
// Programs run by the host tests: a demo, a display server, a terminal multiplexer or
// a command-line tool, started with an environment and a working folder of the test's
// choosing. A ChildProcess is watched while it runs (its exit is waited for with a
// timeout, it can be sent signals, its standard input fed); runCommand runs a short
// tool to its end and returns what it printed.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace hosttest {

using namespace std::chrono_literals;

struct ProcessOptions {
  std::vector<std::string> arguments;  // the program first, looked up on PATH
  std::vector<std::pair<std::string, std::string>> setVariables;
  std::vector<std::string> unsetVariables;
  std::filesystem::path workingFolder;  // empty: the test's own
  // Where standard output and standard error go; empty: /dev/null.
  std::filesystem::path outputFile;
  std::filesystem::path errorFile;
  // Standard input from a pipe that the test writes to; otherwise from /dev/null.
  bool pipeInput = false;
};

class ChildProcess {
 public:
  explicit ChildProcess(const ProcessOptions& options);
  // A child still running is killed and reaped.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  bool started() const { return pid_ > 0; }
  void writeInput(const std::string& bytes);
  void closeInput();
  void sendSignal(int signalNumber);
  // The exit status (128 + the signal for a child ended by one) once it has ended
  // within the timeout; none while it still runs.
  std::optional<int> waitForExit(std::chrono::milliseconds timeout);
  std::optional<int> exitStatus() const { return exitStatus_; }

 private:
  pid_t pid_ = -1;
  int inputWrite_ = -1;
  std::optional<int> exitStatus_;
};

struct CommandResult {
  int exitStatus = -1;  // -1 when it could not run or did not end in time
  std::string output;   // standard output
  std::string errors;   // standard error
};

// Runs a tool to its end (killed after the timeout).
CommandResult runCommand(const ProcessOptions& options, std::chrono::milliseconds timeout = 20s);

// Whether a program of that name is on PATH.
bool programInstalled(const std::string& name);

std::string readWholeFile(const std::filesystem::path& path);

}  // namespace hosttest
