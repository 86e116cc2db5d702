// The keys read from the terminal in its raw mode, set again when another program
// changed its modes, and from standard input that is no terminal; a terminal that has
// hung up is let go.
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "hosts/terminal/Terminal.hpp"
#include "hosts/terminal/TerminalGiveBack.hpp"
#include "hosts/terminal/TerminalReader.hpp"

namespace pc {

namespace {

TerminalState& state = terminalState;

// Input that has been quiet this long is whole: an unfinished end of it that could be
// keys is read as keys (TerminalReader).
constexpr auto quietAfter = std::chrono::milliseconds(30);

// Whether the terminal's modes are the raw ones the host set: keys unechoed, unedited
// and untranslated, and a read that returns at once, with or without input.
bool modesAreRaw(const termios& modes) {
  constexpr tcflag_t localBits = ICANON | ECHO | IEXTEN;
  constexpr tcflag_t inputBits = IXON | ICRNL | INLCR | IGNCR | ISTRIP;
  return (modes.c_lflag & localBits) == (state.raw.c_lflag & localBits) &&
         (modes.c_iflag & inputBits) == (state.raw.c_iflag & inputBits) && modes.c_cc[VMIN] == 0 &&
         modes.c_cc[VTIME] == 0;
}

// Whether the descriptor's terminal has hung up (its other end closed, a modem line
// dropped): it will give no input again, and a wait on it returns at once for ever.
bool hungUp(int descriptor) {
  pollfd ready{descriptor, POLLIN, 0};
  return poll(&ready, 1, 0) > 0 && (ready.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

}  // namespace

void Terminal::takeMouseReports(std::vector<MouseReport>& reports) {
  reports.clear();
  std::swap(reports, input_.mouse);
}

void Terminal::forgetHungUpTerminal() {
  if (terminal_ >= 0 && hungUp(terminal_)) loseTerminal();
}

void Terminal::loseTerminal() {
  // Nothing is taken or given back on it again; the run goes on with its other inputs.
  withSignalsBlocked([&] {
    state.rawWanted = 0;
    state.rawActive = 0;
    state.terminal = -1;
    if (hungUp(STDOUT_FILENO)) {
      state.screenWanted = 0;
      state.screenActive = 0;
      state.mouseWanted = 0;
    }
  });
  if (ownTerminal_) ::close(terminal_);
  ownTerminal_ = false;
  terminal_ = -1;
}

bool Terminal::holdRawMode() {
  if (terminal_ < 0 || !holdIfForeground() || !state.rawActive) return false;
  termios modes{};
  if (tcgetattr(terminal_, &modes) != 0) return false;
  if (modesAreRaw(modes)) return true;
  // Another program on the same terminal (a second one giving it back, stty) set other
  // modes meanwhile, where a read would wait for a whole line: the demo's are set
  // again, and what has been typed is kept.
  bool set = false;
  withSignalsBlocked([&] { set = !state.ending && tcsetattr(terminal_, TCSANOW, &state.raw) == 0; });
  return set && tcgetattr(terminal_, &modes) == 0 && modesAreRaw(modes);
}

void Terminal::readKeys(KeyboardBuffer& keyboard, Clock::time_point now) {
  char bytes[256];
  forgetHungUpTerminal();
  // The terminal is read only while it is held in raw mode: a read from the background
  // would stop the process.
  while (holdRawMode()) {
    ssize_t got = ::read(terminal_, bytes, sizeof bytes);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && errno != EAGAIN) {
      loseTerminal();  // hung up
      break;
    }
    if (got <= 0) break;
    input_.bytes.append(bytes, size_t(got));
    input_.lastAt = now;
    if (size_t(got) < sizeof bytes) break;
  }
  while (stream_ >= 0) {
    pollfd ready{stream_, POLLIN, 0};
    if (poll(&ready, 1, 0) <= 0) break;
    ssize_t got = ::read(stream_, bytes, sizeof bytes);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      stream_ = -1;  // ended
      break;
    }
    input_.bytes.append(bytes, size_t(got));
    input_.lastAt = now;
    if (size_t(got) < sizeof bytes) break;
  }
  if (input_.bytes.empty()) return;
  bool quiet = !keysCanArrive() || now - input_.lastAt >= quietAfter;
  TerminalAnswers& answers = questions_.answersToFill();
  int answered = answers.deviceAttributesAnswers;
  int sixelMostWidth = answers.sixelMostWidth;
  int sixelMostHeight = answers.sixelMostHeight;
  for (const Keystroke& key : takeTerminalInput(input_.bytes, quiet, answers, input_.mouse, &hotkeys_)) {
    keyboard.push(key.character, key.scanCode);
  }
  if (answers.deviceAttributesAnswers != answered) questions_.noteAnswers();
  // A new largest sixel image (asked again after a resize) fits the picture again.
  if (answers.sixelMostWidth != sixelMostWidth || answers.sixelMostHeight != sixelMostHeight) state.redrawNeeded = 1;
}

std::array<int, 2> Terminal::inputDescriptors() const { return {state.rawActive ? terminal_ : -1, stream_}; }

}  // namespace pc
