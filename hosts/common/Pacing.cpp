/*
 * Turns clock readings into due times for input, frames and sleeps. Callers ask whether something
 * is due and then report what they did, and those reports shape later answers: a frame's drawing
 * cost decides whether the next fits before a deadline, and measured lateness how early a sleep is
 * aimed.
 */
#include "hosts/common/Pacing.hpp"

#include <algorithm>
#include <utility>

namespace pc {

using namespace std::chrono_literals;

Pacing::Pacing(ClockReader clock)
    : clock_(std::move(clock)), frameInterval_(std::chrono::duration_cast<Duration>(1s) / defaultFrameRate) {}

void Pacing::start(TimePoint now) {
  nextInputAt_ = now;
  nextFrameAt_ = now;
  lastChangeAt_ = now;
  lastClockRead_ = now;
}

Pacing::TimePoint Pacing::readClockAtPoll() {
  TimePoint now = clock_();
  Duration sinceLastRead = now - lastClockRead_;
  lastClockRead_ = now;
  // Between the two limits the stride stays put, so it settles: reads 200 us apart at stride 64
  // become about 400 us apart at 128.
  if (sinceLastRead < 250us) {
    pollStride_ = std::min(pollStride_ * 2, maxPollStride);
  } else if (sinceLastRead > 1ms) {
    pollStride_ = std::max(pollStride_ / 2, 1);
  }
  pollsUntilClock_ = pollStride_;
  return now;
}

void Pacing::setFrameRate(int framesPerSecond, TimePoint now) {
  frameInterval_ = std::chrono::duration_cast<Duration>(1s) / framesPerSecond;
  nextFrameAt_ = now;
}

bool Pacing::frameDue(TimePoint now, TimePoint presentDeadline) const {
  bool due = now >= nextFrameAt_;
  bool overdue = now >= nextFrameAt_ + frameInterval_;
  return due && (overdue || now + frameCost_ < presentDeadline);
}

void Pacing::frameShown(TimePoint now) {
  nextFrameAt_ += frameInterval_;
  // Missed frames are dropped, not caught up in a burst.
  if (nextFrameAt_ <= now) nextFrameAt_ = now + frameInterval_;
}

void Pacing::frameDrawn(Duration cost) { frameCost_ = std::max(frameCost_ * 7 / 8, cost); }

Pacing::TimePoint Pacing::wakeAt(TimePoint now, Duration step, bool framePending) const {
  TimePoint wake = now + step;
  if (!framePending) return wake;
  // A frame already due was held back for a deadline, so waking for it now would only spin.
  TimePoint frameAt = nextFrameAt_ > now ? nextFrameAt_ : nextFrameAt_ + frameInterval_;
  return std::min(wake, std::max(frameAt, now));
}

Pacing::TimePoint Pacing::sleepAim(TimePoint deadline, TimePoint now) const {
  // Sorted in a copy, because the ring must keep its order for sleptUntil to replace the oldest
  // entry.
  std::array<Duration, std::tuple_size_v<decltype(lateness_)>> sorted = lateness_;
  std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
  Duration early = std::min<Duration>({sorted[sorted.size() / 2], mostLateness, (deadline - now) / 4});
  return deadline - early;
}

void Pacing::sleptUntil(TimePoint aim, TimePoint wokeAt) {
  lateness_[nextLateness_] = std::max<Duration>(wokeAt - aim, Duration::zero());
  nextLateness_ = (nextLateness_ + 1) % lateness_.size();
}

}  // namespace pc
