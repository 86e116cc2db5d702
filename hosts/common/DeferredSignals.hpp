#pragma once
// The one owner of the ending signals: every signal whose default is to end the process
// and that a handler can catch (Ctrl+C's SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1,
// SIGALRM, SIGXCPU, SIGPIPE, the faults, the real-time signals, and the rest). Nothing
// else in the process installs handlers for them. The handlers are in place while
// something needs them: a DeferredSignals, or a give-back (addGiveBack: what must be
// undone however the process ends, as the terminal's modes, which the terminal registers
// while it holds them, Terminal.hpp); otherwise the handling that was in place before
// is. Signals that are ignored when the handlers go in stay ignored (SIGHUP under nohup).
//
// While a DeferredSignals lives, no such signal ends the process at once: the first is
// noted, the host stops the demo at its next chance (it looks at every call of the
// demo's, and at every moment it shows the recorder), finishes what it must not lose,
// gives the terminal back and then ends the process by the same signal
// (endByPendingSignal), as it would have ended. Hosts hold the signals so while a
// recording runs (Recording), and the interactive host for the whole run when the run is
// saved (PCSIM_SAVE_RUN), so that the GIF and the run's file are written whole. They may
// be held more than once at a time (a recording during a saved run) and are held until
// the last DeferredSignals ends.
//
// Otherwise a signal ends the process at once: a second one while the signals are held,
// any while they are not, and a fault of the process's own (SIGSEGV, SIGBUS, SIGFPE,
// SIGILL, SIGTRAP, SIGSYS raised by the processor or the kernel rather than sent), after
// which it cannot go on, held or not. Ending at once, the give-backs run first, from the
// handler; then a sent signal ends the process with its default action, and a fault is
// delivered through the handling that was in place before (a sanitizer's report, or the
// default).

#include <csignal>

namespace pc {

class DeferredSignals {
 public:
  DeferredSignals();
  // The signals are no longer held by this one; the handling that was in place before
  // is put back when nothing else needs the handlers.
  ~DeferredSignals();
  DeferredSignals(const DeferredSignals&) = delete;
  DeferredSignals& operator=(const DeferredSignals&) = delete;

  // The signal noted since, or 0.
  static int pending();
};

// Ends the process by the noted signal, if there is one, the give-backs still registered
// run first; otherwise returns.
void endByPendingSignal();

// Registers a give-back: from now until it is removed, the ending signals are handled
// here, and before one ends the process the give-back runs, once, with every signal
// blocked. It runs in a signal's handler and must be async-signal-safe. Up to four at a
// time; false when there is no room. Adding one that is registered adds nothing.
bool addGiveBack(void (*giveBack)());
// Unregisters it, if it is registered; the handlers go when nothing else needs them.
void removeGiveBack(void (*giveBack)());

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

}  // namespace pc
