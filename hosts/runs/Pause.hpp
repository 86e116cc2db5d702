#pragma once
// Pause, as every live host keeps it, and the running deadline of the demo's delays.
// Both read only the times they are given, so a test drives them on a clock of its own.
//
// Paused, the demo is held inside the call it made (a poll, a wait for a key, a delay),
// the picture still, until the pause ends. The time paused is not the demo's: a delay
// lasts as long again as the pause that fell in it, and a wait for a key counts only
// the time it was not paused (so the key reaches the demo at the virtual time it would
// have without the pause). Keys typed while paused are not taken; the sticks are taken
// as they stand when the pause ends.
//
// A delay sleeps to a running deadline: each one ends its length after the end of the
// one before, so that late timers and the demo's own work between delays do not add
// up (100 delays of 10 ms take a second). A deadline fallen more than mostBehind
// behind (the demo waited for a key, worked, or the page was hidden) starts again from
// the delay's start.

#include <chrono>
#include <optional>

namespace pc {

class Pause {
 public:
  using Clock = std::chrono::steady_clock;
  using TimePoint = Clock::time_point;
  using Duration = Clock::duration;

  bool on() const { return pausedAt_.has_value(); }
  // Pauses or goes on at now; false when it was so already.
  bool set(bool paused, TimePoint now);
  // The time spent paused until now, a pause in progress included.
  Duration total(TimePoint now) const { return total_ + (pausedAt_ ? now - *pausedAt_ : Duration{}); }
  // Of the time from since to now, what was not paused; pausedBefore is total(since).
  Duration runningTime(TimePoint since, Duration pausedBefore, TimePoint now) const {
    return (now - since) - (total(now) - pausedBefore);
  }

 private:
  std::optional<TimePoint> pausedAt_;
  Duration total_{};
};

class DelayDeadline {
 public:
  using TimePoint = Pause::TimePoint;
  using Duration = Pause::Duration;
  static constexpr Duration mostBehind = std::chrono::milliseconds(100);

  // A delay of length begins at now; pausedNow is the pause's total then.
  void begin(Duration length, TimePoint now, Duration pausedNow);
  // The deadline, moved on by the pause since the delay began; pausedNow is the
  // pause's total now.
  TimePoint at(Duration pausedNow);

 private:
  TimePoint deadline_{};
  Duration pausedCounted_{};
};

}  // namespace pc
