#include "tests/hosts/live/ChildProcess.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/Waiting.hpp"

namespace hosttest {

namespace {

using Clock = std::chrono::steady_clock;

int statusOf(int waitStatus) { return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus); }

int openOutput(const std::filesystem::path& path) {
  if (path.empty()) return open("/dev/null", O_WRONLY);
  return open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
}

// Programs built with the leak sanitizer (and what they start: a tmux pane's shell
// passes it on) take the suppressions of the leaks that libraries keep.
void addLeakSuppressions() {
  const char* options = std::getenv("LSAN_OPTIONS");
  std::string value = options != nullptr && *options != '\0' ? std::string(options) + ":" : "";
  value += "print_suppressions=0:suppressions=" HOST_TEST_LEAK_SUPPRESSIONS;
  setenv("LSAN_OPTIONS", value.c_str(), 1);
}

// In the forked child: its environment, folder and standard streams, then the program.
[[noreturn]] void execChild(const ProcessOptions& options, int input, int output, int errors) {
  for (const std::string& name : options.unsetVariables) unsetenv(name.c_str());
  for (const auto& [name, value] : options.setVariables) setenv(name.c_str(), value.c_str(), 1);
  addLeakSuppressions();
  // A session of its own, with no controlling terminal: the program sees no terminal
  // but the ones the test gives it, whatever terminal the tests were started from.
  setsid();
  if (!options.workingFolder.empty() && chdir(options.workingFolder.c_str()) != 0) _exit(126);
  if (input < 0) input = open("/dev/null", O_RDONLY);
  if (output < 0) output = openOutput(options.outputFile);
  if (errors < 0) errors = openOutput(options.errorFile);
  dup2(input, 0);
  dup2(output, 1);
  dup2(errors, 2);
  // The test may ignore or block signals that the program must see as usual.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  signal(SIGPIPE, SIG_DFL);
  std::vector<char*> argv;
  for (const std::string& argument : options.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  _exit(127);
}

void readAvailable(int descriptor, std::string& into) {
  char buffer[4096];
  for (ssize_t n; (n = read(descriptor, buffer, sizeof buffer)) > 0;) into.append(buffer, size_t(n));
}

}  // namespace

ChildProcess::ChildProcess(const ProcessOptions& options) {
  int inputPipe[2] = {-1, -1};
  if (options.pipeInput && pipe2(inputPipe, O_CLOEXEC) != 0) return;
  pid_ = fork();
  if (pid_ == 0) execChild(options, inputPipe[0], -1, -1);
  if (inputPipe[0] >= 0) close(inputPipe[0]);
  inputWrite_ = inputPipe[1];
}

ChildProcess::~ChildProcess() {
  closeInput();
  if (pid_ > 0 && !exitStatus_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

void ChildProcess::writeInput(const std::string& bytes) {
  if (inputWrite_ < 0) return;
  // A child that has gone must not end the test with SIGPIPE.
  ::signal(SIGPIPE, SIG_IGN);
  for (size_t at = 0; at < bytes.size();) {
    ssize_t written = write(inputWrite_, bytes.data() + at, bytes.size() - at);
    if (written <= 0) return;
    at += size_t(written);
  }
}

void ChildProcess::closeInput() {
  if (inputWrite_ >= 0) close(inputWrite_);
  inputWrite_ = -1;
}

void ChildProcess::sendSignal(int signalNumber) {
  if (pid_ > 0 && !exitStatus_) kill(pid_, signalNumber);
}

std::optional<int> ChildProcess::waitForExit(std::chrono::milliseconds timeout) {
  if (pid_ <= 0 || exitStatus_) return exitStatus_;
  auto ended = [&] {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
    exitStatus_ = statusOf(status);
    return true;
  };
  pctest::eventually(ended, timeout, 5ms);
  return exitStatus_;
}

CommandResult runCommand(const ProcessOptions& options, std::chrono::milliseconds timeout) {
  CommandResult result;
  int outputPipe[2];
  int errorPipe[2];
  if (pipe2(outputPipe, O_CLOEXEC) != 0) return result;
  if (pipe2(errorPipe, O_CLOEXEC) != 0) {
    close(outputPipe[0]);
    close(outputPipe[1]);
    return result;
  }
  pid_t child = fork();
  if (child == 0) execChild(options, -1, outputPipe[1], errorPipe[1]);
  close(outputPipe[1]);
  close(errorPipe[1]);
  fcntl(outputPipe[0], F_SETFL, O_NONBLOCK);
  fcntl(errorPipe[0], F_SETFL, O_NONBLOCK);
  Clock::time_point deadline = Clock::now() + timeout;
  int status = 0;
  bool ended = false;
  while (!ended) {
    pollfd readable[2] = {{outputPipe[0], POLLIN, 0}, {errorPipe[0], POLLIN, 0}};
    poll(readable, 2, 10);
    readAvailable(outputPipe[0], result.output);
    readAvailable(errorPipe[0], result.errors);
    ended = waitpid(child, &status, WNOHANG) == child;
    if (!ended && Clock::now() >= deadline) {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
      break;
    }
  }
  // What the tool wrote just before it ended (a tool that left a child holding the
  // pipes open is not waited for).
  readAvailable(outputPipe[0], result.output);
  readAvailable(errorPipe[0], result.errors);
  close(outputPipe[0]);
  close(errorPipe[0]);
  if (ended) result.exitStatus = statusOf(status);
  return result;
}

bool programInstalled(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');) {
    if (!folder.empty() && access((std::filesystem::path(folder) / name).c_str(), X_OK) == 0) return true;
  }
  return false;
}

std::string readWholeFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

}  // namespace hosttest
