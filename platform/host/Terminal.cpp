/*
 * Switches the terminal to unbuffered input and mirrors the text screen on it, keeping at hand
 * what a signal handler needs to give it back. The constructor saves the settings and installs the
 * handlers, show() takes the screen and sends differences, and readKeys() gathers bytes in
 * pendingInput_ for conversion to keystrokes. The handlers have no Terminal object to work on, so
 * the settings and flags they use live in the one static state.
 */
#include "host/Terminal.hpp"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "host/TerminalKeys.hpp"

namespace pc {

namespace {

// What a signal handler needs to give the terminal back: plain data, set before the
// handlers are installed and changed only with the signals that read it blocked.
struct TerminalState {
  termios original{};
  termios raw{};
  volatile sig_atomic_t rawActive = 0;
  volatile sig_atomic_t screenActive = 0;
  volatile sig_atomic_t redrawNeeded = 0;
};
TerminalState state;

constexpr char takeScreen[] = "\x1b[?1049h\x1b[?7l";
constexpr char giveScreenBack[] = "\x1b[0m\x1b[?25h\x1b[?7h\x1b[?1049l";

constexpr int endingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// A write may take only part of the data, so the loop goes on with the rest. An interrupted write
// is tried again; after any other error the remaining bytes are dropped.
void writeAll(const char* data, size_t length) {
  while (length > 0) {
    ssize_t written = ::write(STDOUT_FILENO, data, length);
    if (written < 0) {
      if (errno == EINTR) continue;
      return;
    }
    data += written;
    length -= size_t(written);
  }
}

// Async-signal-safe: only write() and tcsetattr().
void giveTerminalBack() {
  // The length leaves out the terminating zero byte of the array.
  if (state.screenActive) writeAll(giveScreenBack, sizeof giveScreenBack - 1);
  if (state.rawActive) tcsetattr(STDIN_FILENO, TCSAFLUSH, &state.original);
}

void takeTerminalAgain() {
  if (state.rawActive) tcsetattr(STDIN_FILENO, TCSAFLUSH, &state.raw);
  if (state.screenActive) {
    writeAll(takeScreen, sizeof takeScreen - 1);
    state.redrawNeeded = 1;
  }
}

void onEndingSignal(int signalNumber) {
  int savedErrno = errno;
  giveTerminalBack();
  // With the default action back in place, the signal raised again ends the process under its own
  // number, so the parent sees the real cause.
  signal(signalNumber, SIG_DFL);
  errno = savedErrno;
  raise(signalNumber);
}

void onStop(int) {
  int savedErrno = errno;
  giveTerminalBack();
  signal(SIGTSTP, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  // SIGTSTP is blocked while its own handler runs. Unblocked and set to its default action, the
  // raise below stops the process right there, and the code after it runs once the process is
  // continued.
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  raise(SIGTSTP);
  // Continued: take the terminal again.
  signal(SIGTSTP, onStop);
  takeTerminalAgain();
  errno = savedErrno;
}

void onResize(int) { state.redrawNeeded = 1; }

void installHandlers() {
  for (int signalNumber : endingSignals) signal(signalNumber, onEndingSignal);
  signal(SIGTSTP, onStop);
  signal(SIGWINCH, onResize);
}

void removeHandlers() {
  for (int signalNumber : endingSignals) signal(signalNumber, SIG_DFL);
  signal(SIGTSTP, SIG_DFL);
  signal(SIGWINCH, SIG_DFL);
}

TerminalSize terminalSize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return {};
  return {size.ws_col, size.ws_row};
}

constexpr auto quietAfter = std::chrono::milliseconds(30);

}  // namespace

Terminal::Terminal() {
  outputIsTerminal_ = isatty(STDOUT_FILENO) != 0;
  inputIsTerminal_ = isatty(STDIN_FILENO) != 0;
  inputOpen_ = fcntl(STDIN_FILENO, F_GETFD) != -1;
  if (inputIsTerminal_ && tcgetattr(STDIN_FILENO, &state.original) == 0) {
    state.raw = state.original;
    // Without ICANON bytes arrive before Enter is pressed; without ICRNL below, Enter arrives as a
    // carriage return and not as a newline.
    state.raw.c_lflag &= ~tcflag_t(ICANON | ECHO | IEXTEN);
    state.raw.c_iflag &= ~tcflag_t(IXON | ICRNL | INLCR | IGNCR | ISTRIP);
    // Reads return at once with what has been typed, or with nothing.
    state.raw.c_cc[VMIN] = 0;
    state.raw.c_cc[VTIME] = 0;
    installHandlers();
    if (tcsetattr(STDIN_FILENO, TCSANOW, &state.raw) == 0) state.rawActive = 1;
  } else if (outputIsTerminal_) {
    // Even without raw input, show() may take the alternate screen, which the handlers must be
    // able to give back.
    installHandlers();
  }
}

Terminal::~Terminal() { restore(); }

bool Terminal::needsRedraw() const { return mirroring_ && state.redrawNeeded; }

void Terminal::show(const TextPicture& picture) {
  if (!outputIsTerminal_) return;
  if (!mirroring_) {
    // Set before the sequence is written, so a signal in the middle of the write still leaves the
    // alternate screen.
    state.screenActive = 1;
    mirroring_ = true;
    writeAll(takeScreen, sizeof takeScreen - 1);
  }
  if (state.redrawNeeded) {
    // Cleared before drawing, so a resize that comes during the drawing asks for another full one.
    state.redrawNeeded = 0;
    shownKnown_ = false;
  }
  if (shownKnown_ && picture == shown_) return;
  std::string update = terminalUpdate(shownKnown_ ? &shown_ : nullptr, picture, terminalSize());
  writeAll(update.data(), update.size());
  shown_ = picture;
  shownKnown_ = true;
}

void Terminal::readKeys(KeyboardBuffer& keyboard, Clock::time_point now) {
  if (inputOpen_) {
    char bytes[256];
    for (;;) {
      if (!inputIsTerminal_) {
        // Reading an empty pipe would block, so poll() with no timeout asks first. A terminal in
        // raw mode needs no such check.
        pollfd ready{STDIN_FILENO, POLLIN, 0};
        if (poll(&ready, 1, 0) <= 0) break;
      }
      ssize_t got = ::read(STDIN_FILENO, bytes, sizeof bytes);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        // A terminal with nothing typed reads 0 bytes; anything else has ended.
        if (!inputIsTerminal_ || got < 0) inputOpen_ = false;
        break;
      }
      pendingInput_.append(bytes, size_t(got));
      lastInputAt_ = now;
      // A short read means the input is drained for now; a full buffer of 256 bytes may have more
      // behind it.
      if (size_t(got) < sizeof bytes) break;
    }
  }
  if (pendingInput_.empty()) return;
  // Bytes read in this call make the difference zero, so they count as quiet only once 30 ms pass
  // without more, or at once when the input has ended.
  bool quiet = !inputOpen_ || now - lastInputAt_ >= quietAfter;
  for (const Keystroke& key : takeTerminalKeys(pendingInput_, quiet)) keyboard.push(key.character, key.scanCode);
}

void Terminal::restore() {
  sigset_t blocked;
  sigset_t previous;
  // No handler may run between giving the terminal back and clearing the flags. With the flags
  // cleared, a second call, such as the destructor's after an explicit restore(), writes nothing.
  sigfillset(&blocked);
  sigprocmask(SIG_BLOCK, &blocked, &previous);
  giveTerminalBack();
  state.screenActive = 0;
  state.rawActive = 0;
  mirroring_ = false;
  removeHandlers();
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace pc
