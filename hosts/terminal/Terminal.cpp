// The terminal taken and given back by the host, the text screen mirrored on its
// alternate screen, and the writes there that never wait on it for long; what is held
// and how it is given back is TerminalGiveBack's.
#include "hosts/terminal/Terminal.hpp"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "hosts/terminal/TerminalGiveBack.hpp"
#include "hosts/terminal/TerminalOutput.hpp"

namespace pc {

namespace {

TerminalState& state = terminalState;

// A write gives up on a terminal that takes nothing of it for this long.
constexpr long writePatienceMs = 1000;
constexpr size_t writeSlice = 16384;

TerminalSize terminalSize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return {};
  return {size.ws_col, size.ws_row};
}

}  // namespace

bool terminalCanMoveCursor(const char* term) {
  return term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
}

Terminal::Terminal(const TextScreen& finalScreen) {
  const char* term = std::getenv("TERM");
  outputIsTerminal_ = isatty(STDOUT_FILENO) != 0 && terminalCanMoveCursor(term);
  if (isatty(STDOUT_FILENO) == 0) {
    noMirrorReason_ = "standard output is no terminal";
  } else if (!outputIsTerminal_) {
    noMirrorReason_ = term == nullptr || *term == '\0'
                          ? "the terminal cannot move the cursor (TERM is not set)"
                          : "the terminal cannot move the cursor (TERM=" + std::string(term) + ")";
  }
  if (isatty(STDIN_FILENO) != 0) {
    terminal_ = STDIN_FILENO;
  } else {
    if (fcntl(STDIN_FILENO, F_GETFD) != -1) stream_ = STDIN_FILENO;
    terminal_ = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    ownTerminal_ = terminal_ >= 0;
  }
  int output = outputIsTerminal_ ? openNonBlockingOutput() : -1;
  withSignalsBlocked([&] {
    state.terminal = terminal_;
    state.output = output >= 0 ? output : STDOUT_FILENO;
    state.finalScreen = &finalScreen;
    if (terminal_ >= 0 && tcgetattr(terminal_, &state.original) == 0) {
      state.raw = state.original;
      state.raw.c_lflag &= ~tcflag_t(ICANON | ECHO | IEXTEN);
      state.raw.c_iflag &= ~tcflag_t(IXON | ICRNL | INLCR | IGNCR | ISTRIP);
      // Reads return at once with what has been typed, or with nothing.
      state.raw.c_cc[VMIN] = 0;
      state.raw.c_cc[VTIME] = 0;
      state.rawWanted = 1;
    }
    watchTerminalSignals();
  });
  holdIfForeground();
}

Terminal::~Terminal() {
  withSignalsBlocked([] {
    giveTerminalBack(false);
    state.rawWanted = 0;
    state.screenWanted = 0;
    state.finalScreen = nullptr;
    stopWatchingTerminalSignals();
    if (state.output != STDOUT_FILENO) ::close(state.output);
    state.output = STDOUT_FILENO;
  });
  if (ownTerminal_) ::close(terminal_);
}

bool Terminal::holdIfForeground() {
  bool missing = (state.rawWanted && !state.rawActive) || (state.screenWanted && !state.screenActive);
  if (!missing) return true;
  if (state.ending || !inForeground()) return false;
  withSignalsBlocked(takeTerminal);
  return true;
}

bool Terminal::needsRedraw() const { return mirroring_ && state.redrawNeeded; }

bool Terminal::takeAlternateScreen() {
  if (!outputIsTerminal_) return false;
  if (!mirroring_) {
    mirroring_ = true;
    withSignalsBlocked([&] {
      state.screenWanted = 1;
      state.mouseWanted = terminal_ >= 0 ? 1 : 0;
    });
  }
  return holdIfForeground();
}

void Terminal::show(const TextPicture& picture) {
  if (!takeAlternateScreen()) return;
  if (takeRedrawRequest()) shownKnown_ = false;
  if (shownKnown_ && picture == shown_) return;
  std::string update = terminalUpdate(shownKnown_ ? &shown_ : nullptr, picture, terminalSize());
  shown_ = picture;
  // What the terminal did not take is drawn again in full.
  shownKnown_ = write(update);
}

bool Terminal::takeRedrawRequest() {
  if (!state.redrawNeeded) return false;
  state.redrawNeeded = 0;
  return true;
}

bool Terminal::write(std::string_view bytes, const std::atomic<int>* abandon) {
  std::lock_guard lock(output_);
  // Marked as under way before the look at the screen, so that a handler that gives
  // the screen back either sees the write or is seen by it.
  state.writing = 1;
  bool whole = false;
  if (state.screenActive && !state.ending && state.writesStopped == 0) {
    state.sequenceOpen = 1;
    if (cutShort_) {
      bytes = std::string_view();  // nothing of this is sent after a sequence left open
      cutShort_ = writeUntil(state.output, endSequence, sizeof endSequence - 1, deadlineAfterMs(writePatienceMs),
                             &state.writesStopped, abandon) != sizeof endSequence - 1;
    }
    whole = !cutShort_ && !bytes.empty();
    while (whole && !bytes.empty()) {
      size_t slice = std::min(bytes.size(), writeSlice);
      size_t written = writeUntil(state.output, bytes.data(), slice, deadlineAfterMs(writePatienceMs),
                                  &state.writesStopped, abandon);
      bytes.remove_prefix(written);
      if (written < slice) {
        whole = false;
        cutShort_ = true;
      }
    }
    state.sequenceOpen = cutShort_ ? 1 : 0;
  }
  state.writing = 0;
  return whole;
}

void Terminal::setPictureShown(bool shown, bool kittyImages) {
  withSignalsBlocked([&] {
    state.pictureShown = shown ? 1 : 0;
    state.kittyImages = shown && kittyImages ? 1 : 0;
  });
}

TerminalSize Terminal::size() const { return terminalSize(); }

CellPixels Terminal::cellPixels() const {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0 && size.ws_xpixel > 0 &&
      size.ws_ypixel > 0) {
    CellPixels cell = plausibleCell(size.ws_xpixel / size.ws_col, size.ws_ypixel / size.ws_row);
    if (cell.known()) return cell;
  }
  return plausibleCell(answers().cellWidthPixels, answers().cellHeightPixels);
}

TerminalAnswers Terminal::ask(std::string_view questions, Clock::duration timeout) {
  if (questions_.asked() || terminal_ < 0 || !outputIsTerminal_ || !holdIfForeground() || !state.rawActive) {
    return questions_.answers();
  }
  return questions_.ask(terminal_, input_, timeout, [&] { return write(questions); });
}

TerminalAnswers Terminal::askMore(std::string_view questions, Clock::duration timeout) {
  if (!questions_.asked() || terminal_ < 0 || !outputIsTerminal_ || !holdIfForeground() || !state.rawActive) {
    return questions_.answers();
  }
  return questions_.askMore(terminal_, input_, timeout, [&] { return write(questions); });
}

void Terminal::awaitAnswers() {
  // An answer still on its way would reach the shell as typed text once the terminal is
  // given back: it is waited for, briefly, and dropped with whatever else arrives.
  Clock::time_point deadline = Clock::now() + questions_.endingWait();
  while (terminal_ >= 0 && state.rawActive && questions_.answersOutstanding() &&
         questions_.readAnswersBefore(terminal_, input_, deadline)) {
    questions_.noteAnswers();
  }
}

void Terminal::end() {
  awaitAnswers();
  std::lock_guard lock(output_);
  withSignalsBlocked([&] {
    giveTerminalBackForGood();
    state.rawWanted = 0;
    state.screenWanted = 0;
    stopWatchingTerminalSignals();
  });
  mirroring_ = false;
}

void Terminal::giveBackAtOnce() {
  sigset_t all;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, nullptr);
  giveTerminalBackForGood();
}

}  // namespace pc
