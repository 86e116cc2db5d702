#include "hosts/common/DeferredSignals.hpp"

#include <signal.h>

namespace pc {

namespace {

// Every signal whose default action ends the process and that a handler can catch; the
// real-time ones follow at run time.
constexpr int endingSignals[] = {SIGHUP,  SIGINT,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,
                                 SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU,
                                 SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};

struct SavedHandling {
  struct sigaction actions[NSIG];
  bool deferred[NSIG] = {};
  volatile sig_atomic_t installed = 0;
};
SavedHandling saved;
volatile sig_atomic_t noted = 0;

bool isFault(int signalNumber) {
  return signalNumber == SIGSEGV || signalNumber == SIGBUS || signalNumber == SIGFPE || signalNumber == SIGILL ||
         signalNumber == SIGTRAP || signalNumber == SIGSYS;
}

void putBack() {
  for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
    if (saved.deferred[signalNumber]) sigaction(signalNumber, &saved.actions[signalNumber], nullptr);
  }
  saved.installed = 0;
}

// Async-signal-safe: only sigaction() and raise().
void onSignal(int signalNumber, siginfo_t* info, void*) {
  // Sent signals have codes of 0 or below (kill, sigqueue, tgkill); the processor's
  // faults and the kernel's own have codes above.
  bool ownFault = isFault(signalNumber) && info != nullptr && info->si_code > 0;
  if (noted == 0 && !ownFault) {
    noted = signalNumber;
    return;
  }
  // Delivered through the handling before once this handler returns.
  putBack();
  raise(signalNumber);
}

void defer(int signalNumber, const struct sigaction& action) {
  struct sigaction current {};
  if (sigaction(signalNumber, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) return;
  saved.actions[signalNumber] = current;
  saved.deferred[signalNumber] = true;
  sigaction(signalNumber, &action, nullptr);
}

}  // namespace

DeferredSignals::DeferredSignals() {
  struct sigaction action {};
  action.sa_sigaction = onSignal;
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  // No other handler runs while this one does.
  sigfillset(&action.sa_mask);
  for (bool& deferred : saved.deferred) deferred = false;
  for (int signalNumber : endingSignals) defer(signalNumber, action);
  for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; ++signalNumber) defer(signalNumber, action);
  saved.installed = 1;
}

DeferredSignals::~DeferredSignals() {
  if (saved.installed) putBack();
}

int DeferredSignals::pending() { return noted; }

void endByPendingSignal() {
  int signalNumber = noted;
  if (signalNumber == 0) return;
  if (saved.installed) putBack();
  signal(signalNumber, SIG_DFL);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signalNumber);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(signalNumber);
}

}  // namespace pc
