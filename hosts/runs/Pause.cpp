/*
 * Adds up the time spent paused, and pushes a delay's deadline on by it.
 */
#include "hosts/runs/Pause.hpp"

namespace pc {

bool Pause::set(bool paused, TimePoint now) {
  if (paused == on()) return false;
  if (paused) {
    pausedAt_ = now;
  } else {
    total_ += now - *pausedAt_;
    pausedAt_.reset();
  }
  return true;
}

void DelayDeadline::begin(Duration length, TimePoint now, Duration pausedNow) {
  if (deadline_ < now - mostBehind) deadline_ = now;
  deadline_ += length;
  pausedCounted_ = pausedNow;
}

DelayDeadline::TimePoint DelayDeadline::at(Duration pausedNow) {
  // Only pause time not yet counted is added, so repeated calls do not add it twice.
  deadline_ += pausedNow - pausedCounted_;
  pausedCounted_ = pausedNow;
  return deadline_;
}

}  // namespace pc
