#include "hosts/terminal/Terminal.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "hosts/terminal/TerminalOutput.hpp"
#include "hosts/terminal/TerminalReader.hpp"

namespace pc {

namespace {

// What a signal handler needs to give the terminal back: plain data, set before the
// handlers are installed and changed only with the signals blocked.
struct TerminalState {
  int terminal = -1;           // the terminal whose modes are changed
  int output = STDOUT_FILENO;  // standard output's terminal, written without blocking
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
  // Between threads: a write of Terminal::write is under way; no new one may start
  // (the screen is being given back).
  std::atomic<int> writing{0};
  std::atomic<int> writesStopped{0};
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
constexpr char clearScreen[] = "\x1b[0m\x1b[H\x1b[2J";

// The terminal is given this long to take what gives it back (and the final screen);
// what it has not taken by then is dropped, so that the end never waits on a terminal
// that has stopped reading. A write of the picture's that is under way is waited for
// this long at most.
constexpr long giveBackMs = 400;
constexpr long writerStopMs = 100;
// A write gives up on a terminal that takes nothing of it for this long.
constexpr long writePatienceMs = 1000;
constexpr size_t writeSlice = 16384;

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

// Writes what the terminal takes by the deadline; whether it took it all.
bool writeBy(const timespec& deadline, const char* data, size_t length) {
  return writeUntil(state.output, data, length, deadline) == length;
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

void sleepMs(long milliseconds) {
  timespec pause{0, milliseconds * 1'000'000};
  nanosleep(&pause, nullptr);
}

// No write of Terminal::write starts from now on, and one under way (in another thread)
// is waited for, briefly: it takes no longer than the terminal takes its bytes.
void stopWrites() {
  state.writesStopped = 1;
  timespec deadline = deadlineAfterMs(writerStopMs);
  timespec now{};
  while (state.writing != 0) {
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (now.tv_sec > deadline.tv_sec || (now.tv_sec == deadline.tv_sec && now.tv_nsec >= deadline.tv_nsec)) break;
    sleepMs(1);
  }
}

// The bytes that end a picture and give the alternate screen back, into out.
size_t giveBackBytes(char* out) {
  size_t length = 0;
  auto add = [&](const char* text, size_t size) {
    for (size_t i = 0; i < size; ++i) out[length++] = text[i];
  };
  // A write cut short may have left any sequence open: ST ends a picture's, ESC a CSI.
  add(endSequence, sizeof endSequence - 1);
  if (state.kittyImages) add(deleteKittyImages, sizeof deleteKittyImages - 1);
  // A terminal with no alternate screen (GNU screen as it comes) keeps what was drawn:
  // the picture is cleared from it.
  if (state.pictureShown) add(clearScreen, sizeof clearScreen - 1);
  if (state.mouseWanted) add(stopMouse, sizeof stopMouse - 1);
  add(giveScreenBack, sizeof giveScreenBack - 1);
  return length;
}

void giveTerminalBack(bool forGood, const timespec& deadline) {
  if (state.screenActive) {
    state.screenActive = 0;
    stopWrites();
    char bytes[sizeof endSequence + sizeof deleteKittyImages + sizeof clearScreen + sizeof stopMouse +
               sizeof giveScreenBack];
    size_t length = giveBackBytes(bytes);
    if (!writeBy(deadline, bytes, length)) {
      // The terminal takes nothing: what waits for it (the rest of a picture) is
      // dropped, so that it finds its screen given back once it reads again.
      tcflush(state.output, TCOFLUSH);
      writeBy(deadlineAfterMs(10), bytes, length);
    }
  }
  if (state.rawActive) {
    if (forGood) dropUnreadInput(state.terminal);
    // The modes at once: TCSAFLUSH would wait for the output to drain, for ever on a
    // terminal that has stopped reading. Only input modes change, so output written
    // before is shown the same either way.
    tcsetattr(state.terminal, TCSANOW, &state.original);
    tcflush(state.terminal, TCIFLUSH);
    state.rawActive = 0;
  }
}

void giveTerminalBack(bool forGood) { giveTerminalBack(forGood, deadlineAfterMs(giveBackMs)); }

void writeFinalScreen(const timespec& deadline) {
  const TextScreen* screen = state.finalScreen;
  if (screen == nullptr) return;
  state.finalScreen = nullptr;
  writeBy(deadline, state.finalLines, plainTextLinesInto(*screen, state.finalLines));
}

// Gives the terminal back for good and writes the final screen, within giveBackMs of
// writing (the dropping of unread input aside).
void giveTerminalBackForGood() {
  timespec deadline = deadlineAfterMs(giveBackMs);
  giveTerminalBack(true, deadline);
  writeFinalScreen(deadline);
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
    timespec deadline = deadlineAfterMs(giveBackMs);
    writeBy(deadline, takeScreen, sizeof takeScreen - 1);
    if (state.mouseWanted) writeBy(deadline, reportMouse, sizeof reportMouse - 1);
    state.writesStopped = 0;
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
  giveTerminalBackForGood();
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
// How long the end waits for answers still on their way.
constexpr auto answersWait = std::chrono::milliseconds(400);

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
  return plausibleCell(answers_.cellWidthPixels, answers_.cellHeightPixels);
}

TerminalAnswers Terminal::ask(std::string_view questions, Clock::duration timeout) {
  if (asked_ || terminal_ < 0 || !outputIsTerminal_ || !holdIfForeground() || !state.rawActive) return answers_;
  asked_ = true;
  if (!write(questions)) return answers_;
  Clock::time_point deadline = Clock::now() + timeout;
  while (!answers_.deviceAttributes && readAnswersBefore(deadline)) {
  }
  noteAnswers();
  questionsAsked_ = answers_.deviceAttributesAnswers;  // the questions after these are counted
  return answers_;
}

void Terminal::noteAnswers() {
  {
    std::lock_guard lock(answersMutex_);
    answersCounted_ = answers_.deviceAttributesAnswers;
  }
  answersCame_.notify_all();
}

int Terminal::deviceAttributesAnswers() {
  std::lock_guard lock(answersMutex_);
  return answersCounted_;
}

bool Terminal::waitForAnswersBeyond(int seen, Clock::time_point until, const std::atomic<int>& abandon) {
  std::unique_lock lock(answersMutex_);
  return answersCame_.wait_until(lock, until, [&] { return answersCounted_ > seen || abandon != 0; }) &&
         answersCounted_ > seen;
}

void Terminal::wakeAnswerWaiters() {
  { std::lock_guard lock(answersMutex_); }
  answersCame_.notify_all();
}

void Terminal::takeMouseReports(std::vector<MouseReport>& reports) {
  reports.clear();
  std::swap(reports, mouseReports_);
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
  bool quiet = !keysCanArrive() || now - lastInputAt_ >= quietAfter;
  int answered = answers_.deviceAttributesAnswers;
  for (const Keystroke& key : takeTerminalInput(pendingInput_, quiet, answers_, mouseReports_, &hotkeys_)) {
    keyboard.push(key.character, key.scanCode);
  }
  if (answers_.deviceAttributesAnswers != answered) noteAnswers();
}

std::array<int, 2> Terminal::inputDescriptors() const { return {state.rawActive ? terminal_ : -1, stream_}; }

bool Terminal::readAnswersBefore(Clock::time_point deadline) {
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd ready{terminal_, POLLIN, 0};
    int polled = poll(&ready, 1, int(left));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) return false;
    char bytes[256];
    ssize_t got = ::read(terminal_, bytes, sizeof bytes);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    pendingInput_.append(bytes, size_t(got));
    lastInputAt_ = Clock::now();
    takeTerminalReports(pendingInput_, answers_, mouseReports_);
    return true;
  }
}

void Terminal::awaitAnswers() {
  // An answer still on its way would reach the shell as typed text once the terminal is
  // given back: it is waited for, briefly, and dropped with whatever else arrives.
  Clock::time_point deadline = Clock::now() + answersWait;
  while (terminal_ >= 0 && state.rawActive && deviceAttributesAnswers() < questionsAsked_.load() &&
         readAnswersBefore(deadline)) {
    noteAnswers();
  }
}

void Terminal::end() {
  awaitAnswers();
  std::lock_guard lock(output_);
  withSignalsBlocked([&] {
    state.ending = 1;
    giveTerminalBackForGood();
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
  giveTerminalBackForGood();
}

}  // namespace pc
