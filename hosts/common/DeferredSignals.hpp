#pragma once
// While a recording runs, no signal whose default is to end the process ends it at
// once (Ctrl+C, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, SIGXCPU, SIGPIPE, the
// real-time signals, and the rest): the signal is noted, the host stops the demo at
// its next chance (it looks at every moment it shows the recorder), finishes the
// recording, gives the terminal back and then ends the process by the same signal, as
// it would have ended. A second signal before then ends it at once through the
// handling that was in place before, as does a fault of the process's own (SIGSEGV,
// SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS raised by the processor or the kernel rather
// than sent), after which it cannot go on. Signals that are ignored stay ignored.

namespace pc {

class DeferredSignals {
 public:
  DeferredSignals();
  // Puts back the handling that was in place before.
  ~DeferredSignals();
  DeferredSignals(const DeferredSignals&) = delete;
  DeferredSignals& operator=(const DeferredSignals&) = delete;

  // The signal noted since, or 0.
  static int pending();
};

// Ends the process by the noted signal, if there is one; otherwise returns.
void endByPendingSignal();

}  // namespace pc
