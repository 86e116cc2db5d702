#include "hosts/terminal/Terminal.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "hosts/terminal/TerminalKeys.hpp"

namespace pc {

namespace {

// What a signal handler needs to give the terminal back: plain data, set before the
// handlers are installed and changed only with the signals blocked.
struct TerminalState {
  int terminal = -1;  // the terminal whose modes are changed
  termios original{};
  termios raw{};
  volatile sig_atomic_t rawWanted = 0;  // raw keys while in the foreground
  volatile sig_atomic_t rawActive = 0;
  volatile sig_atomic_t screenWanted = 0;  // the alternate screen while in the foreground
  volatile sig_atomic_t screenActive = 0;
  volatile sig_atomic_t redrawNeeded = 0;
  volatile sig_atomic_t mouseWanted = 0;  // mouse reports while the screen is held
  volatile sig_atomic_t pictureShown = 0;
  volatile sig_atomic_t kittyImages = 0;
  // Set once the terminal is being given back for good: nothing takes it again.
  volatile sig_atomic_t ending = 0;
  const TextScreen* finalScreen = nullptr;  // written out once, at the end
  char finalLines[plainTextLinesCapacity];
  bool handled[NSIG] = {};  // the signals whose handlers are installed here
};
TerminalState state;

constexpr char takeScreen[] = "\x1b[?1049h\x1b[?7l";
constexpr char giveScreenBack[] = "\x1b[0m\x1b[?25h\x1b[?7h\x1b[?1049l";
constexpr char reportMouse[] = "\x1b[?1003h\x1b[?1006h";
constexpr char stopMouse[] = "\x1b[?1006l\x1b[?1003l";
// Ends a sixel or kitty sequence that a picture may have left unfinished; deletes the
// kitty images.
constexpr char endSequence[] = "\x1b\\";
constexpr char deleteKittyImages[] = "\x1b_Ga=d,d=A,q=2\x1b\\";

// Every signal whose default action ends the process (the real-time ones are added at
// run time). SIGTSTP stops it and SIGWINCH is a resize; the others are ignored by
// default or cannot be caught.
constexpr int endingSignals[] = {SIGHUP,  SIGINT,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,
                                 SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU,
                                 SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};

// Input still arriving when the run ends (the rest of a long paste, a held key's
// repeats) is read and dropped until the terminal has been quiet this long, for at
// most mostDropMs, so that none of it reaches the shell.
constexpr int quietMs = 100;
constexpr long mostDropMs = 1000;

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

long millisecondsSince(const timespec& start) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1'000'000;
}

// Async-signal-safe, as is everything below that a handler calls.
void dropUnreadInput(int terminal) {
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  char discarded[4096];
  for (;;) {
    pollfd ready{terminal, POLLIN, 0};
    int got = poll(&ready, 1, quietMs);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0 || ::read(terminal, discarded, sizeof discarded) <= 0) break;
    if (millisecondsSince(start) >= mostDropMs) break;
  }
  tcflush(terminal, TCIFLUSH);
}

void giveTerminalBack(bool forGood) {
  if (state.screenActive) {
    if (state.pictureShown) writeAll(endSequence, sizeof endSequence - 1);
    if (state.kittyImages) writeAll(deleteKittyImages, sizeof deleteKittyImages - 1);
    if (state.mouseWanted) writeAll(stopMouse, sizeof stopMouse - 1);
    writeAll(giveScreenBack, sizeof giveScreenBack - 1);
    state.screenActive = 0;
  }
  if (state.rawActive) {
    if (forGood) dropUnreadInput(state.terminal);
    tcsetattr(state.terminal, TCSAFLUSH, &state.original);
    state.rawActive = 0;
  }
}

void writeFinalScreen() {
  const TextScreen* screen = state.finalScreen;
  if (screen == nullptr) return;
  state.finalScreen = nullptr;
  writeAll(state.finalLines, plainTextLinesInto(*screen, state.finalLines));
}

bool inForeground() {
  int terminal = state.terminal >= 0 ? state.terminal : STDOUT_FILENO;
  return tcgetpgrp(terminal) == getpgrp();
}

// Called with the signals blocked, in the foreground.
void takeTerminal() {
  if (state.rawWanted && !state.rawActive && tcsetattr(state.terminal, TCSAFLUSH, &state.raw) == 0) {
    state.rawActive = 1;
  }
  if (state.screenWanted && !state.screenActive) {
    writeAll(takeScreen, sizeof takeScreen - 1);
    if (state.mouseWanted) writeAll(reportMouse, sizeof reportMouse - 1);
    state.screenActive = 1;
    state.redrawNeeded = 1;
  }
}

void setHandler(int signalNumber, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  // No other handler runs while one does: an ending signal's handler gives the
  // terminal back and ends the process before a stop could take the terminal again.
  sigfillset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signalNumber, &action, nullptr);
}

void onEndingSignal(int signalNumber) {
  state.ending = 1;
  giveTerminalBack(true);
  writeFinalScreen();
  // The same signal ends the process now, with its default action.
  setHandler(signalNumber, SIG_DFL);
  raise(signalNumber);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signalNumber);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  _exit(128 + signalNumber);
}

void onStop(int) {
  int savedErrno = errno;
  if (!state.ending) {
    giveTerminalBack(false);
    setHandler(SIGTSTP, SIG_DFL);
    raise(SIGTSTP);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    // Continued, in the foreground or not: the terminal is taken again by the host's
    // next look at it, once the process is in the foreground.
    sigprocmask(SIG_BLOCK, &stop, nullptr);
    setHandler(SIGTSTP, onStop);
  }
  errno = savedErrno;
}

void onResize(int) { state.redrawNeeded = 1; }

// Installs the handler unless the signal is ignored (as nohup leaves SIGHUP).
void handle(int signalNumber, void (*handler)(int)) {
  struct sigaction current {};
  if (sigaction(signalNumber, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) return;
  setHandler(signalNumber, handler);
  state.handled[signalNumber] = true;
}

void installHandlers() {
  for (int signalNumber : endingSignals) handle(signalNumber, onEndingSignal);
  for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; ++signalNumber) {
    handle(signalNumber, onEndingSignal);
  }
  handle(SIGTSTP, onStop);
  handle(SIGWINCH, onResize);
}

void removeHandlers() {
  for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
    if (state.handled[signalNumber]) setHandler(signalNumber, SIG_DFL);
    state.handled[signalNumber] = false;
  }
}

// Runs the change with every signal blocked, so that no handler sees it half done.
template <typename Change>
void withSignalsBlocked(Change change) {
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &previous);
  change();
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

TerminalSize terminalSize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return {};
  return {size.ws_col, size.ws_row};
}

constexpr auto quietAfter = std::chrono::milliseconds(30);

// Whether a read of the terminal returns at once, with or without input, as in the raw
// mode the host sets.
bool readsReturnAtOnce(int terminal) {
  termios modes{};
  return tcgetattr(terminal, &modes) == 0 && (modes.c_lflag & ICANON) == 0 && modes.c_cc[VMIN] == 0 &&
         modes.c_cc[VTIME] == 0;
}

}  // namespace

bool terminalCanMoveCursor(const char* term) {
  return term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
}

Terminal::Terminal(const TextScreen& finalScreen) {
  outputIsTerminal_ = isatty(STDOUT_FILENO) != 0 && terminalCanMoveCursor(std::getenv("TERM"));
  if (isatty(STDIN_FILENO) != 0) {
    terminal_ = STDIN_FILENO;
  } else {
    if (fcntl(STDIN_FILENO, F_GETFD) != -1) stream_ = STDIN_FILENO;
    terminal_ = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    ownTerminal_ = terminal_ >= 0;
  }
  withSignalsBlocked([&] {
    state.terminal = terminal_;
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
    installHandlers();
  });
  holdIfForeground();
}

Terminal::~Terminal() {
  withSignalsBlocked([] {
    giveTerminalBack(false);
    state.rawWanted = 0;
    state.screenWanted = 0;
    state.finalScreen = nullptr;
    removeHandlers();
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
  write(update);
  shown_ = picture;
  shownKnown_ = true;
}

bool Terminal::takeRedrawRequest() {
  if (!state.redrawNeeded) return false;
  state.redrawNeeded = 0;
  return true;
}

bool Terminal::write(std::string_view bytes) {
  std::lock_guard lock(output_);
  if (!state.screenActive || state.ending) return false;
  writeAll(bytes.data(), bytes.size());
  return true;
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
    return {size.ws_xpixel / size.ws_col, size.ws_ypixel / size.ws_row};
  }
  return {answers_.cellWidthPixels, answers_.cellHeightPixels};
}

TerminalAnswers Terminal::ask(std::string_view questions, Clock::duration timeout) {
  if (asked_ || terminal_ < 0 || !outputIsTerminal_ || !holdIfForeground() || !state.rawActive) return answers_;
  asked_ = true;
  if (!write(questions)) return answers_;
  Clock::time_point deadline = Clock::now() + timeout;
  while (!answers_.deviceAttributes) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    pollfd ready{terminal_, POLLIN, 0};
    int polled = poll(&ready, 1, int(left));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) break;
    char bytes[256];
    ssize_t got = ::read(terminal_, bytes, sizeof bytes);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    pendingInput_.append(bytes, size_t(got));
    lastInputAt_ = Clock::now();
    takeTerminalReports(pendingInput_, answers_, mouseReports_);
  }
  return answers_;
}

void Terminal::takeMouseReports(std::vector<MouseReport>& reports) {
  reports.clear();
  std::swap(reports, mouseReports_);
}

void Terminal::readKeys(KeyboardBuffer& keyboard, Clock::time_point now) {
  char bytes[256];
  // The terminal is read only while it is held: a read from the background would stop
  // the process. Nor is it read when another program on the same terminal has set it
  // back to line mode, where a read would wait for a whole line.
  while (terminal_ >= 0 && holdIfForeground() && state.rawActive && readsReturnAtOnce(terminal_)) {
    ssize_t got = ::read(terminal_, bytes, sizeof bytes);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && errno != EAGAIN) terminal_ = -1;  // hung up
    if (got <= 0) break;
    pendingInput_.append(bytes, size_t(got));
    lastInputAt_ = now;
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
    pendingInput_.append(bytes, size_t(got));
    lastInputAt_ = now;
    if (size_t(got) < sizeof bytes) break;
  }
  if (pendingInput_.empty()) return;
  size_t unfinished = takeTerminalReports(pendingInput_, answers_, mouseReports_);
  bool quiet = !keysCanArrive() || now - lastInputAt_ >= quietAfter;
  // A report still arriving is kept whole for the next read; once input has gone quiet
  // its bytes are read as keys (Alt+[ and Alt+_ begin the same way).
  std::string held;
  if (unfinished > 0 && !quiet) {
    held = pendingInput_.substr(pendingInput_.size() - unfinished);
    pendingInput_.resize(pendingInput_.size() - unfinished);
  }
  for (const Keystroke& key : takeTerminalKeys(pendingInput_, quiet, &hotkeys_)) {
    keyboard.push(key.character, key.scanCode);
  }
  pendingInput_ += held;
}

std::array<int, 2> Terminal::inputDescriptors() const { return {state.rawActive ? terminal_ : -1, stream_}; }

void Terminal::end() {
  std::lock_guard lock(output_);
  withSignalsBlocked([&] {
    state.ending = 1;
    giveTerminalBack(true);
    writeFinalScreen();
    state.rawWanted = 0;
    state.screenWanted = 0;
    removeHandlers();
  });
  mirroring_ = false;
}

void Terminal::giveBackAtOnce() {
  sigset_t all;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, nullptr);
  state.ending = 1;
  giveTerminalBack(true);
  writeFinalScreen();
}

}  // namespace pc
