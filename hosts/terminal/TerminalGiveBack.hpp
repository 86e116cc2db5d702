#pragma once
// What the host holds of the terminal (its raw modes, the alternate screen, mouse
// reporting) and the giving of it back, which also runs in signal handlers: here when the
// process is stopped (SIGTSTP) and when a resize is told (SIGWINCH), and in
// DeferredSignals's, which owns the ending signals, through the give-back that the
// terminal registers there while it has handlers here. Everything that a handler calls
// is async-signal-safe and works on plain data, changed by the host only with the
// signals blocked (withSignalsBlocked). Terminal.hpp tells what the user sees of it.

#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <csignal>

#include "hosts/common/DeferredSignals.hpp"
#include "hosts/common/TextPicture.hpp"
#include "machine/TextScreen.hpp"

namespace pc {

// What a signal's handler needs to give the terminal back.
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
  // Between threads: a write of Terminal::write is under way; no new one may start
  // (the screen is being given back).
  std::atomic<int> writing{0};
  std::atomic<int> writesStopped{0};
  // A write was cut short, or is under way: a sequence may be open, which the give-back
  // ends (a terminal takes an end of sequence outside one as a fault: kitty logs it).
  std::atomic<int> sequenceOpen{0};
};
extern TerminalState terminalState;

// Ends a sixel or kitty sequence that a picture may have left unfinished.
inline constexpr char endSequence[] = "\x1b\\";

// Whether the process is in the terminal's foreground, where it may take the terminal.
bool inForeground();
// Takes what is wanted and not held: the raw modes, the alternate screen (and mouse
// reporting on it, a redraw asked for). Called with the signals blocked, in the
// foreground.
void takeTerminal();
// Gives back what is held, within a bound however the terminal reads: the picture
// ended and cleared, mouse reporting off, the alternate screen, the modes (for good:
// with the input that the demo did not read dropped, not left for the shell).
void giveTerminalBack(bool forGood);
// The end, from wherever it comes (Terminal::end, a handler, Terminal::giveBackAtOnce):
// nothing takes the terminal again, it is given back for good and the final screen is
// written out.
void giveTerminalBackForGood();

// The handlers of a stop and a resize, and the give-back registered with DeferredSignals;
// called with the signals blocked. Signals that are ignored stay ignored.
void watchTerminalSignals();
void stopWatchingTerminalSignals();

}  // namespace pc
