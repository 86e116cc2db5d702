#include "hosts/common/DeferredSignals.hpp"

#include <signal.h>

#include <iterator>

namespace pc {

namespace {

constexpr int deferred[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

struct SavedHandling {
  struct sigaction actions[std::size(deferred)];
  volatile sig_atomic_t installed = 0;
};
SavedHandling saved;
volatile sig_atomic_t noted = 0;

void putBack() {
  for (size_t i = 0; i < std::size(deferred); ++i) sigaction(deferred[i], &saved.actions[i], nullptr);
  saved.installed = 0;
}

// Async-signal-safe: only sigaction() and raise().
void onSignal(int signalNumber) {
  if (noted == 0) {
    noted = signalNumber;
    return;
  }
  putBack();
  raise(signalNumber);
}

}  // namespace

DeferredSignals::DeferredSignals() {
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  for (int signalNumber : deferred) sigaddset(&action.sa_mask, signalNumber);
  for (size_t i = 0; i < std::size(deferred); ++i) sigaction(deferred[i], &action, &saved.actions[i]);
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
