#pragma once
// A terminal played by the test on a pseudo-terminal: the program runs with the pty as
// its controlling terminal, standard input and output, and the test reads what it
// writes, answers the questions a terminal is asked (device attributes, the size of a
// cell, the sixel graphics limits) the way a terminal of its choosing would, types
// keys, resizes, or stops reading at all. The bytes read can be let through to the
// "screen" at a limited rate, as over a slow link with deep buffers (ssh): the answers
// then come once the question has passed through.

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace hosttest {

struct FakeTerminalOptions {
  std::vector<std::string> arguments;  // the program first
  std::vector<std::pair<std::string, std::string>> variables;
  int columns = 80;
  int rows = 25;
  int cellWidth = 10;  // the pixels of a cell, told in the window size and when asked
  int cellHeight = 20;
  std::string deviceAttributes = "\x1b[?62;4;22c";  // empty: never answered
  std::string sixelLimits;                          // the answer to XTSMGRAPHICS; empty: none
  std::string kittyAnswer;                          // the answer to the kitty query; empty: none
  std::string cellSizeAnswer;                       // the answer to the cell size; empty: from cellWidth and cellHeight
};

class FakeTerminal {
 public:
  explicit FakeTerminal(const FakeTerminalOptions& options);
  // The program, if still running, is killed and reaped.
  ~FakeTerminal();
  FakeTerminal(const FakeTerminal&) = delete;
  FakeTerminal& operator=(const FakeTerminal&) = delete;

  pid_t pid() const { return pid_; }
  // Reads everything the program has written so far and lets at most mostShown more
  // bytes of it through to the screen, answering the questions among them.
  void pump(size_t mostShown = std::string::npos);
  // What has reached the screen, and what was read but not yet let through.
  const std::string& shown() const { return shown_; }
  size_t queued() const { return received_.size() - shown_.size(); }
  // Bytes the program has written that the test has not read yet (the pty's queue).
  size_t unread() const;
  void type(const std::string& bytes);
  // Answers given after the program had ended: in a real terminal they would reach the
  // shell as typed text.
  int lateAnswers() const { return lateAnswers_; }
  void resize(int columns, int rows);
  // The exit status (128 + the signal) once the program has ended within timeout,
  // reading (pump) meanwhile only when reading is true.
  std::optional<int> waitForExit(std::chrono::milliseconds timeout, bool reading);
  // Waits until the program is stopped (Ctrl+Z), reading meanwhile.
  bool waitForStop(std::chrono::milliseconds timeout);
  // Waits until the pty's queue stops growing: the program cannot write any more.
  bool waitUntilOutputBlocks(std::chrono::milliseconds timeout);
  // Waits until the program has written something the test has not read, or the
  // timeout has passed; whether it has.
  bool waitForOutput(std::chrono::milliseconds timeout);

 private:
  void answer(size_t from);

  FakeTerminalOptions options_;
  pid_t pid_ = -1;
  int master_ = -1;
  std::string received_;
  std::string shown_;
  std::optional<int> exitStatus_;
  int lateAnswers_ = 0;
};

}  // namespace hosttest
