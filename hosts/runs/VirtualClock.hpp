#pragma once
// The virtual clock of a run, by the rules of the scripted headless runs: it starts at
// 0, every keyboard poll (keyPending, readKey) moves it by 1 us, polls that keyPending
// answered alone from a loan of the host's included (platform/Host.hpp), and
// delayMs(n) by n ms. The headless host runs on it alone; the live hosts keep it beside
// the steady clock, so that the input of a live run can be written down at the
// virtual times at which it reached the demo, and a headless replay hands it over at
// the same calls.
//
// A command of a script runs at the first call of the demo (a poll, a wait for a key,
// a delay) whose time, before the call moves the clock, is at or after the command's.
// So input that a live host hands over at a call is replayed at that call only if the
// call before it was earlier: after delayMs(0) two calls share a time, and input for
// the second would be replayed at the first. mayDeliver tells which calls can take
// input; the start of the run counts as a call at time 0.

#include <algorithm>
#include <cstdint>

namespace pc {

class VirtualClock {
 public:
  uint64_t nowUs() const { return nowUs_; }
  // The keyboard polls so far.
  uint64_t polls() const { return polls_; }

  void poll(uint64_t count = 1) {
    nowUs_ += count;
    polls_ += count;
  }
  void delay(uint16_t milliseconds) { nowUs_ += uint64_t(milliseconds) * 1000; }
  // A wait for a key: the clock moves on to the time at which input arrived.
  void advanceTo(uint64_t us) { nowUs_ = std::max(nowUs_, us); }

  // A call of the demo begins, before it moves the clock: whether input handed over
  // now is replayed at this call (its time is later than the previous call's).
  bool beginCall() {
    bool later = nowUs_ > lastCallUs_;
    lastCallUs_ = nowUs_;
    return later;
  }

 private:
  uint64_t nowUs_ = 0;
  uint64_t polls_ = 0;
  uint64_t lastCallUs_ = 0;
};

}  // namespace pc
