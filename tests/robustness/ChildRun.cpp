/*
 * Forks and executes one program, collecting its standard error through a pipe while checking
 * every 20 ms or sooner whether it has ended. A child still running past the deadline is killed.
 * Once it is reaped, the pipe is emptied again and the processes left to this one are counted,
 * killed and reaped.
 */
#include "tests/robustness/ChildRun.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "tests/support/ProcessTable.hpp"

namespace robustness {

namespace {

// Leaves only by exec or _exit, so the test's own exit handlers never run in the fork. Status 126
// means the working folder could not be entered, 127 that the exec failed.
[[noreturn]] void execChild(const ChildRunOptions& options, int errorWrite) {
  for (const auto& [name, value] : options.environment) setenv(name.c_str(), value.c_str(), 1);
  if (!options.workingFolder.empty() && chdir(options.workingFolder.c_str()) != 0) _exit(126);
  int nothing = open("/dev/null", O_RDWR);
  dup2(nothing, 0);
  dup2(nothing, 1);
  // The duplicate lacks close-on-exec, so it survives the exec while the original pipe ends close.
  dup2(errorWrite, 2);
  std::vector<char*> argv;
  for (const std::string& argument : options.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  _exit(127);
}

}  // namespace

ChildRunResult runChild(const ChildRunOptions& options) {
  ChildRunResult result;
  // Orphans of the child are handed to this process rather than to init.
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  int errorPipe[2];
  if (pipe2(errorPipe, O_CLOEXEC) != 0) return result;
  pid_t child = fork();
  if (child == 0) execChild(options, errorPipe[1]);
  close(errorPipe[1]);
  // A blocking read would hold up the deadline check while a silent child keeps the pipe open.
  fcntl(errorPipe[0], F_SETFL, O_NONBLOCK);

  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeoutSeconds);
  int status = 0;
  rusage usage{};
  for (;;) {
    pollfd readable{errorPipe[0], POLLIN, 0};
    poll(&readable, 1, 20);
    char buffer[4096];
    for (ssize_t n; (n = read(errorPipe[0], buffer, sizeof buffer)) > 0;)
      result.standardError.append(buffer, size_t(n));
    if (wait4(child, &status, WNOHANG, &usage) == child) break;
    if (std::chrono::steady_clock::now() > deadline) {
      result.timedOut = true;
      kill(child, SIGKILL);
      wait4(child, &status, 0, &usage);
      break;
    }
  }
  // Catches output written between the last read and the child's end.
  char buffer[4096];
  for (ssize_t n; (n = read(errorPipe[0], buffer, sizeof buffer)) > 0;) result.standardError.append(buffer, size_t(n));
  close(errorPipe[0]);

  // A child killed at the deadline by SIGKILL, signal 9, gives 137.
  result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.maxResidentKb = usage.ru_maxrss;
  for (pid_t leftBehind : pctest::childrenOf(getpid())) {
    ++result.processesLeftBehind;
    kill(leftBehind, SIGKILL);
    waitpid(leftBehind, nullptr, 0);
  }
  return result;
}

}  // namespace robustness
