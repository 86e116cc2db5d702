#pragma once
// When each of the changes held at a call (HeldChanges.hpp) is shown, at a speed
// slower than full (Speed.hpp), on times it is given, so that a test drives it on a
// clock of its own:
//
// - slowed 1/k: the demo ran for some time since its last call; the call is held for
//   k-1 times as long again, with or without changes, so everything it does takes k
//   times as long, and its changes are shown evenly over that time, the last at its
//   end;
// - a rate of n a second: one change every 1/n s, each the period after the one before
//   (in the segments before too), the first at once if that is past; the call is held
//   until its last change is shown.
//
// A pause moves every time still ahead by its length.

#include <chrono>
#include <cstddef>

#include "hosts/runs/Speed.hpp"

namespace pc {

class ChangePace {
 public:
  using Clock = std::chrono::steady_clock;
  using TimePoint = Clock::time_point;
  using Duration = Clock::duration;

  // count changes are to be shown from now at speed; the demo ran for ranFor to make
  // them.
  void begin(Speed speed, size_t count, Duration ranFor, TimePoint now);
  // When the change after the first shown ones is due; shown == count: when the hold
  // ends.
  TimePoint dueAt(size_t shown) const;
  // A change was shown at now.
  void shown(TimePoint now) { lastShownAt_ = now; }
  // Everything ahead moves on by paused.
  void moveBy(Duration paused) {
    start_ += paused;
    lastShownAt_ += paused;
  }

 private:
  Speed speed_;
  size_t count_ = 0;
  TimePoint start_{};
  Duration span_{};
  TimePoint lastShownAt_{};
};

}  // namespace pc
