/*
 * Runs a program on a pseudo-terminal and plays the terminal at the master end. Output read by
 * pump gathers in received_, passes at the allowed rate into shown_, and is searched there for the
 * questions that type then answers. Program exit is noticed both while waiting and while
 * answering; since a child can be reaped once only, whichever sees it first keeps the status in
 * exitStatus_ for the others.
 */
#include "tests/hosts/live/FakeTerminal.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "tests/support/Waiting.hpp"

namespace hosttest {

namespace {

using Clock = std::chrono::steady_clock;

winsize windowSize(const FakeTerminalOptions& options, int columns, int rows) {
  // A pixel size too large for the 16-bit field is given as 0 instead of wrapping: 80 columns of
  // 10 pixels give 800, but 7000 would give 0.
  auto pixels = [](long count) { return static_cast<unsigned short>(count <= 65535 ? count : 0); };
  return {static_cast<unsigned short>(rows), static_cast<unsigned short>(columns),
          pixels(long(columns) * options.cellWidth), pixels(long(rows) * options.cellHeight)};
}

}  // namespace

FakeTerminal::FakeTerminal(const FakeTerminalOptions& options) : options_(options) {
  winsize size = windowSize(options, options.columns, options.rows);
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ == 0) {
    for (const auto& [name, value] : options.variables) setenv(name.c_str(), value.c_str(), 1);
    // A signal mask survives exec, so signals blocked in the test would stay blocked in the
    // program.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    std::vector<char*> argv;
    for (const std::string& argument : options.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // Reached only when exec fails; _exit keeps the forked copy from running the test process's
    // exit handlers.
    _exit(127);
  }
  // Without O_NONBLOCK the loop in pump would hang once the queue is empty.
  if (master_ >= 0) fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

FakeTerminal::~FakeTerminal() {
  if (pid_ > 0 && !exitStatus_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
}

void FakeTerminal::pump(size_t mostShown) {
  char bytes[65536];
  for (;;) {
    ssize_t got = read(master_, bytes, sizeof bytes);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    received_.append(bytes, size_t(got));
  }
  size_t from = shown_.size();
  // shown_ stays a prefix of received_, so its length is also the position of the next byte to let
  // through.
  size_t count = std::min(received_.size() - from, mostShown);
  shown_.append(received_, from, count);
  answer(from);
}

void FakeTerminal::answer(size_t from) {
  // A question cut at the boundary of what was shown before is looked for again.
  size_t start = from >= 8 ? from - 8 : 0;
  auto each = [&](const std::string& question, const std::string& reply) {
    if (reply.empty()) return;
    for (size_t at = shown_.find(question, start); at != std::string::npos; at = shown_.find(question, at + 1)) {
      // Skips questions that ended before from, answered by an earlier call. With from 12, a
      // 3-byte question at 10 ends at 13 and is answered now; with from 13 it is old. Looking back
      // 8 bytes suffices because the longest question has 9.
      if (at + question.size() <= from) continue;
      int status = 0;
      if (exitStatus_ || waitpid(pid_, &status, WNOHANG) == pid_) {
        if (!exitStatus_) exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        ++lateAnswers_;
      }
      type(reply);
    }
  };
  each("\x1b[c", options_.deviceAttributes);
  each("\x1b_Gi=31,", options_.kittyAnswer);
  // Height goes before width: the default cell of 10 by 20 is answered with 6;20;10.
  each("\x1b[16t", !options_.cellSizeAnswer.empty() ? options_.cellSizeAnswer
                                                    : "\x1b[6;" + std::to_string(options_.cellHeight) + ";" +
                                                          std::to_string(options_.cellWidth) + "t");
  each("\x1b[?2;1;0S", options_.sixelLimits);
}

size_t FakeTerminal::unread() const {
  int count = 0;
  return ioctl(master_, FIONREAD, &count) == 0 ? size_t(count) : 0;
}

void FakeTerminal::type(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t written = write(master_, bytes.data() + done, bytes.size() - done);
    // Interrupted writes and a full queue are tried again; other errors drop the rest.
    if (written < 0 && errno != EINTR && errno != EAGAIN) return;
    if (written > 0) done += size_t(written);
  }
}

void FakeTerminal::resize(int columns, int rows) {
  winsize size = windowSize(options_, columns, rows);
  ioctl(master_, TIOCSWINSZ, &size);
}

std::optional<int> FakeTerminal::waitForExit(std::chrono::milliseconds timeout, bool reading) {
  pctest::eventually(
      [&] {
        int status = 0;
        if (!exitStatus_ && waitpid(pid_, &status, WNOHANG) == pid_) {
          exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (!exitStatus_ && reading) pump();
        return exitStatus_.has_value();
      },
      timeout, std::chrono::milliseconds(2));
  // The look that finds the exit does not pump, so the program's last output is collected here.
  if (reading) pump();
  return exitStatus_;
}

bool FakeTerminal::waitForStop(std::chrono::milliseconds timeout) {
  return pctest::eventually(
      [&] {
        int status = 0;
        bool stopped = waitpid(pid_, &status, WNOHANG | WUNTRACED) == pid_ && WIFSTOPPED(status);
        pump();
        return stopped;
      },
      timeout, std::chrono::milliseconds(2));
}

bool FakeTerminal::waitUntilOutputBlocks(std::chrono::milliseconds timeout) {
  // Blocked: what the demo wrote and the terminal has not read stays the same for ten
  // looks in a row, 20 ms apart.
  size_t last = unread();
  int steady = 0;
  return pctest::eventually(
      [&] {
        size_t now = unread();
        // An empty queue never counts as steady: a program that has written nothing is not
        // blocked.
        steady = now == last && now > 0 ? steady + 1 : 0;
        last = now;
        return steady >= 10;
      },
      timeout, std::chrono::milliseconds(20));
}

bool FakeTerminal::waitForOutput(std::chrono::milliseconds timeout) {
  // Polling takes nothing from the queue; the bytes remain for pump.
  pollfd output{master_, POLLIN, 0};
  int ready;
  do {
    ready = poll(&output, 1, int(timeout.count()));
  } while (ready < 0 && errno == EINTR);
  return ready > 0;
}

}  // namespace hosttest
