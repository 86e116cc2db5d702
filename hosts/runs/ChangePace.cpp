/*
 * Works out when each held change is due: begin() fixes the start and span, and dueAt() reads them
 * along with the time of the last change shown.
 */
#include "hosts/runs/ChangePace.hpp"

#include <algorithm>

namespace pc {

namespace {

ChangePace::Duration periodOf(Speed speed) {
  return std::chrono::duration_cast<ChangePace::Duration>(std::chrono::seconds(1)) / std::max<uint16_t>(speed.amount, 1);
}

}  // namespace

void ChangePace::begin(Speed speed, size_t count, Duration ranFor, TimePoint now) {
  speed_ = speed;
  count_ = count;
  start_ = now;
  // At 1/4 speed, a run of 10 ms gives a span of 30 ms; dueAt() puts three changes at 10, 20 and
  // 30 ms.
  span_ = speed.kind == Speed::Kind::slowed ? ranFor * (speed.amount - 1) : Duration{};
  if (speed.kind == Speed::Kind::rate) start_ = std::max(now, lastShownAt_ + periodOf(speed));
}

ChangePace::TimePoint ChangePace::dueAt(size_t shown) const {
  switch (speed_.kind) {
    case Speed::Kind::slowed:
      return count_ == 0 ? start_ + span_ : start_ + span_ * int64_t(std::min(shown + 1, count_)) / int64_t(count_);
    case Speed::Kind::rate:
      if (shown == 0) return start_;
      return std::max(start_, lastShownAt_ + (shown < count_ ? periodOf(speed_) : Duration{}));
    case Speed::Kind::max:
    case Speed::Kind::full: break;
  }
  return start_;
}

}  // namespace pc
