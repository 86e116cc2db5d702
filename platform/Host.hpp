#pragma once
// How the machine meets the world. A host shows the machine's screen and feeds it
// input; the services call it at the points where a demo gives it a chance to: every
// keyboard poll, every wait for a key, every delay, and before a switch to mode 13h.
// The host of a process is reached through host(); until one is installed a quiet host
// stands in that shows nothing and feeds nothing (unit tests run against it).
//
// A host that has nothing to do for the next polls lends them to keyPending: it sets
// lentPolls, and keyPending answers that many polls "no key" without calling
// it. A demo's busiest loop then makes no call at all on most passes, and the compiler
// keeps the loop's values (the random generator's state) in registers. The host learns
// how many of them were made from what is left. Keys arrive only in the host's calls;
// when one of them leaves a key waiting, the services withdraw the polls lent (a host
// that counts them lends none while a key waits).

#include <cstdint>

namespace pc {

class Host {
 public:
  virtual ~Host() = default;

  // The demo is about to start: put the host's start conditions into effect.
  virtual void start() {}
  // The demo has ended with exitStatus (or a RunStopped ended it): show its last
  // picture, write what the run leaves, give back what the host took. Returns the
  // process's exit status: exitStatus, or the host's own when what the run leaves could
  // not be written.
  virtual int finish(int exitStatus) { return exitStatus; }

  // keyPending or readKey was called: take in input, move time on.
  virtual void pollInput() {}
  // readKey found no key: wait until one arrives (or the run ends).
  virtual void waitForInput() {}
  // delayMs: let the given time pass.
  virtual void delay(uint16_t milliseconds) { (void)milliseconds; }
  // A demo asks for mode 13h: prepare to show graphics. False when there is nothing to
  // show them on; the adapter then behaves as one without mode 13h.
  virtual bool openGraphics() { return true; }
};

namespace detail {
extern Host* currentHost;
}

// Keyboard polls that keyPending may still answer without calling the host; 0 when
// each must call it. Set by the host; setHost puts it back to 0.
extern int32_t lentPolls;

inline Host& host() { return *detail::currentHost; }

namespace detail {
// A lent poll answers "no key", so once a key waits after a call of the host (a poll,
// a wait for a key, a delay), the services withdraw the polls that it lent.
void endLoanWhileKeyWaits();
}  // namespace detail
// Installs the host of the process; nullptr puts the quiet host back.
void setHost(Host* newHost);

// Thrown by a host to end the demo's run early (a script that ran out, a window that
// was closed); runDemo (hosts/common/RunDemo.hpp) catches it and ends with the status.
struct RunStopped {
  int exitStatus;
};

}  // namespace pc
