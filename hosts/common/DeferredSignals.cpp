#include "hosts/common/DeferredSignals.hpp"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace pc {

namespace {

// Every signal whose default action ends the process and that a handler can catch; the
// real-time ones follow at run time. SIGTSTP stops it and SIGWINCH is a resize; the
// others are ignored by default or cannot be caught.
constexpr int endingSignals[] = {SIGHUP,  SIGINT,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,
                                 SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU,
                                 SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};

constexpr int mostGiveBacks = 4;

// Changed with every signal blocked in the changing thread; the handler reads it.
struct Handling {
  struct sigaction before[NSIG];
  bool handled[NSIG] = {};  // the signals whose handler is installed here
  volatile sig_atomic_t installed = 0;
  volatile sig_atomic_t holders = 0;  // the DeferredSignals that live
  std::atomic<void (*)()> giveBacks[mostGiveBacks] = {};
  volatile sig_atomic_t noted = 0;
};
Handling handling;

static_assert(std::atomic<void (*)()>::is_always_lock_free, "a handler reads the give-backs");

bool isFault(int signalNumber) {
  return signalNumber == SIGSEGV || signalNumber == SIGBUS || signalNumber == SIGFPE || signalNumber == SIGILL ||
         signalNumber == SIGTRAP || signalNumber == SIGSYS;
}

bool giveBackRegistered() {
  for (const auto& slot : handling.giveBacks) {
    if (slot.load() != nullptr) return true;
  }
  return false;
}

// Async-signal-safe, as is everything below that the handler calls.
void putBack() {
  for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
    if (handling.handled[signalNumber]) sigaction(signalNumber, &handling.before[signalNumber], nullptr);
    handling.handled[signalNumber] = false;
  }
  handling.installed = 0;
}

void putBackUnlessNeeded() {
  if (handling.installed && handling.holders == 0 && !giveBackRegistered()) putBack();
}

void runGiveBacks() {
  for (auto& slot : handling.giveBacks) {
    if (void (*giveBack)() = slot.exchange(nullptr)) giveBack();
  }
}

// Called with every signal blocked: the give-backs run, nothing is handled here any
// more, and the signal is delivered, through the handling that was in place before or,
// byDefault, with its default action, which ends the process.
void endBy(int signalNumber, bool byDefault) {
  runGiveBacks();
  putBack();
  if (byDefault) {
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signalNumber, &fallback, nullptr);
  }
  raise(signalNumber);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signalNumber);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  if (byDefault) _exit(128 + signalNumber);  // not reached: the default action ended it
}

void onSignal(int signalNumber, siginfo_t* info, void*) {
  int savedErrno = errno;
  // Sent signals have codes of 0 or below (kill, sigqueue, tgkill); the processor's
  // faults and the kernel's own have codes above.
  bool ownFault = isFault(signalNumber) && info != nullptr && info->si_code > 0;
  if (handling.holders > 0 && handling.noted == 0 && !ownFault) {
    handling.noted = signalNumber;
  } else {
    // A fault goes on to the handling before once this handler returns, should that
    // handling let the process go on.
    endBy(signalNumber, !ownFault);
  }
  errno = savedErrno;
}

void take(int signalNumber, const struct sigaction& action) {
  struct sigaction current {};
  if (sigaction(signalNumber, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) return;
  handling.before[signalNumber] = current;
  handling.handled[signalNumber] = true;
  sigaction(signalNumber, &action, nullptr);
}

void install() {
  if (handling.installed) return;
  struct sigaction action {};
  action.sa_sigaction = onSignal;
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  // No other handler runs while this one does: a handler that gives the terminal back
  // and ends the process is not followed by one that takes the terminal again (a stop's).
  sigfillset(&action.sa_mask);
  for (int signalNumber : endingSignals) take(signalNumber, action);
  for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; ++signalNumber) take(signalNumber, action);
  handling.installed = 1;
}

}  // namespace

DeferredSignals::DeferredSignals() {
  withSignalsBlocked([] {
    handling.holders = handling.holders + 1;
    install();
  });
}

DeferredSignals::~DeferredSignals() {
  withSignalsBlocked([] {
    handling.holders = handling.holders - 1;
    putBackUnlessNeeded();
  });
}

int DeferredSignals::pending() { return handling.noted; }

void endByPendingSignal() {
  int signalNumber = handling.noted;
  if (signalNumber == 0) return;
  withSignalsBlocked([&] { endBy(signalNumber, true); });
}

bool addGiveBack(void (*giveBack)()) {
  bool added = false;
  withSignalsBlocked([&] {
    for (const auto& slot : handling.giveBacks) {
      if (slot.load() == giveBack) added = true;
    }
    for (auto& slot : handling.giveBacks) {
      if (added) break;
      if (slot.load() == nullptr) {
        slot = giveBack;
        added = true;
      }
    }
    if (added) install();
  });
  return added;
}

void removeGiveBack(void (*giveBack)()) {
  withSignalsBlocked([&] {
    for (auto& slot : handling.giveBacks) {
      if (slot.load() == giveBack) slot = nullptr;
    }
    putBackUnlessNeeded();
  });
}

}  // namespace pc
