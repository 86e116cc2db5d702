/*
 * Runs Xvfb as a child process and learns its display number through a pipe. The constructor
 * blocks until the number arrives, the pipe ends or 20 s pass; without a complete number the name
 * stays empty. The destructor ends and reaps the child whether or not it became ready.
 */
#include "tests/hosts/live/VirtualDisplay.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "tests/support/Waiting.hpp"

namespace hosttest {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto startTimeout = 20s;

}  // namespace

VirtualDisplay::VirtualDisplay(const std::filesystem::path& folder) {
  int numberPipe[2];
  if (pipe(numberPipe) != 0) return;
  std::string log = (folder / "xvfb.log").string();
  pid_ = fork();
  if (pid_ == 0) {
    close(numberPipe[0]);
    int output = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int input = open("/dev/null", O_RDONLY);
    dup2(input, 0);
    dup2(output, 1);
    dup2(output, 2);
    // A descriptor from pipe() stays open across exec, so the server can write to it under the
    // same number.
    std::string descriptor = std::to_string(numberPipe[1]);
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    execlp("Xvfb", "Xvfb", "-displayfd", descriptor.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
           "-noreset", static_cast<char*>(nullptr));
    _exit(127);
  }
  // With the parent's copy closed, a server that dies early ends the pipe, and read() returns 0 at
  // once instead of the loop waiting for the deadline.
  close(numberPipe[1]);
  // The server writes the number and a line feed when it is ready.
  std::string number;
  Clock::time_point deadline = Clock::now() + startTimeout;
  while (Clock::now() < deadline && (number.empty() || number.back() != '\n')) {
    pollfd readable{numberPipe[0], POLLIN, 0};
    if (poll(&readable, 1, 50) <= 0) continue;
    char buffer[16];
    ssize_t got = read(numberPipe[0], buffer, sizeof buffer);
    if (got <= 0) break;
    number.append(buffer, size_t(got));
  }
  close(numberPipe[0]);
  // The line feed proves that the number is whole: "12\n" becomes ":12", while a lone "1" leaves
  // the name empty.
  if (!number.empty() && number.back() == '\n') name_ = ":" + number.substr(0, number.size() - 1);
}

VirtualDisplay::~VirtualDisplay() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  // A successful waitpid also reaps the child, so the forced kill and second wait are only for a
  // server that outlasts the 10 s.
  if (!pctest::eventually([&] { return waitpid(pid_, nullptr, WNOHANG) == pid_; }, 10s, 5ms)) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

std::string absentDisplay() {
  // A number with neither a server's socket nor its lock file.
  for (int number = 4321;; ++number) {
    std::string suffix = std::to_string(number);
    if (access(("/tmp/.X11-unix/X" + suffix).c_str(), F_OK) != 0 &&
        access(("/tmp/.X" + suffix + "-lock").c_str(), F_OK) != 0) {
      return ":" + suffix;
    }
  }
}

}  // namespace hosttest
