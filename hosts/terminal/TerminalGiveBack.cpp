#include "hosts/terminal/TerminalGiveBack.hpp"

#include <poll.h>

#include <cerrno>
#include <ctime>

#include "hosts/common/DeferredSignals.hpp"
#include "hosts/terminal/TerminalOutput.hpp"

namespace pc {

TerminalState terminalState;

namespace {

TerminalState& state = terminalState;

constexpr char takeScreen[] = "\x1b[?1049h\x1b[?7l";
constexpr char giveScreenBack[] = "\x1b[0m\x1b[?25h\x1b[?7h\x1b[?1049l";
constexpr char reportMouse[] = "\x1b[?1003h\x1b[?1006h";
constexpr char stopMouse[] = "\x1b[?1006l\x1b[?1003l";
// Deletes the kitty images.
constexpr char deleteKittyImages[] = "\x1b_Ga=d,d=A,q=2\x1b\\";
constexpr char clearScreen[] = "\x1b[0m\x1b[H\x1b[2J";

// The terminal is given this long to take what gives it back (and the final screen);
// what it has not taken by then is dropped, so that the end never waits on a terminal
// that has stopped reading. A write of the picture's that is under way is waited for
// this long at most.
constexpr long giveBackMs = 400;
constexpr long writerStopMs = 100;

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

// Async-signal-safe, as is everything in this file that a handler calls.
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
  if (state.sequenceOpen != 0) add(endSequence, sizeof endSequence - 1);
  if (state.kittyImages) add(deleteKittyImages, sizeof deleteKittyImages - 1);
  // A terminal with no alternate screen (GNU screen as it comes) keeps what was drawn:
  // the picture is cleared from it.
  if (state.pictureShown) add(clearScreen, sizeof clearScreen - 1);
  if (state.mouseWanted) add(stopMouse, sizeof stopMouse - 1);
  add(giveScreenBack, sizeof giveScreenBack - 1);
  return length;
}

void giveTerminalBackBy(const timespec& deadline, bool forGood) {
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

void writeFinalScreen(const timespec& deadline) {
  const TextScreen* screen = state.finalScreen;
  if (screen == nullptr) return;
  state.finalScreen = nullptr;
  writeBy(deadline, state.finalLines, plainTextLinesInto(*screen, state.finalLines));
}

void setHandler(int signalNumber, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  // No other handler runs while one does: a stop's does not take the terminal again
  // while an ending signal's gives it back (DeferredSignals blocks every signal too).
  sigfillset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signalNumber, &action, nullptr);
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

bool handled[NSIG] = {};  // the signals whose handlers are installed here

// Installs the handler unless the signal is ignored.
void handle(int signalNumber, void (*handler)(int)) {
  struct sigaction current {};
  if (sigaction(signalNumber, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) return;
  setHandler(signalNumber, handler);
  handled[signalNumber] = true;
}

}  // namespace

void giveTerminalBack(bool forGood) { giveTerminalBackBy(deadlineAfterMs(giveBackMs), forGood); }

// Within giveBackMs of writing (the dropping of unread input aside).
void giveTerminalBackForGood() {
  state.ending = 1;
  timespec deadline = deadlineAfterMs(giveBackMs);
  giveTerminalBackBy(deadline, true);
  writeFinalScreen(deadline);
}

bool inForeground() {
  int terminal = state.terminal >= 0 ? state.terminal : STDOUT_FILENO;
  return tcgetpgrp(terminal) == getpgrp();
}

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

void watchTerminalSignals() {
  addGiveBack(giveTerminalBackForGood);
  handle(SIGTSTP, onStop);
  handle(SIGWINCH, onResize);
}

void stopWatchingTerminalSignals() {
  for (int signalNumber : {SIGTSTP, SIGWINCH}) {
    if (handled[signalNumber]) setHandler(signalNumber, SIG_DFL);
    handled[signalNumber] = false;
  }
  removeGiveBack(giveTerminalBackForGood);
}

}  // namespace pc
