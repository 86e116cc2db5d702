// The terminal host's key reader on a terminal of the test's own (a pseudo-terminal that
// a child process has as its controlling terminal): it never waits for input, also when
// another process on the same terminal has set it back to line mode meanwhile (a second
// program giving the terminal back, a shell), which makes a plain read wait for a line.

#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "hosts/terminal/Terminal.hpp"
#include "machine/KeyboardBuffer.hpp"
#include "machine/TextScreen.hpp"

namespace hosttest {
namespace {

enum class TerminalMode { asTaken, lineMode };

// In a child on a new pseudo-terminal: takes the terminal, sets the mode, reads keys
// once with nothing typed. Returns the child's wait status; an alarm ends a read that
// waits.
int readWithNothingTyped(TerminalMode mode) {
  int master = -1;
  pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
  if (child == 0) {
    alarm(2);
    pc::TextScreen screen;
    pc::Terminal terminal(screen);
    if (mode == TerminalMode::lineMode) {
      termios line{};
      tcgetattr(STDIN_FILENO, &line);
      line.c_lflag |= ICANON | ECHO;
      tcsetattr(STDIN_FILENO, TCSANOW, &line);
    }
    pc::KeyboardBuffer keyboard;
    terminal.readKeys(keyboard, pc::Terminal::Clock::now());
    _exit(keyboard.pending() ? 3 : 0);
  }
  if (child < 0) return -1;
  // Whatever the child writes is taken, so that no write of its waits either.
  char bytes[256];
  while (read(master, bytes, sizeof bytes) > 0 || errno == EINTR) {
  }
  int status = 0;
  waitpid(child, &status, 0);
  close(master);
  return status;
}

class TerminalReadTest : public testing::TestWithParam<TerminalMode> {};

TEST_P(TerminalReadTest, ReadingKeysWithNoneTypedReturnsAtOnce) {
  int status = readWithNothingTyped(GetParam());
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, TerminalReadTest, testing::Values(TerminalMode::asTaken, TerminalMode::lineMode),
                         [](const testing::TestParamInfo<TerminalMode>& info) {
                           return info.param == TerminalMode::asTaken ? "AsTaken" : "SetBackToLineMode";
                         });

}  // namespace
}  // namespace hosttest
