/*
 * Turns a series of looks at the machine into frames for the sink. At most one frame waits in
 * due_: observe fills, refreshes or drops it, and offerDue hands it over once its time has come. A
 * refusal leaves it waiting, so the next look tries again.
 */
#include "hosts/recording/ScreenRecorder.hpp"

#include <algorithm>

namespace pc {

ScreenRecorder::ScreenRecorder(FrameSink& sink, const Machine& machine, uint64_t startUs, uint64_t frameIntervalUs)
    : sink_(sink),
      startUs_(startUs),
      frameIntervalUs_(std::max(frameIntervalUs, shortestFrameUs)),
      lastFrameUs_(startUs) {
  capture(machine, due_);
  hasDue_ = true;
  dueUs_ = startUs;
  offerDue(startUs, true);
}

void ScreenRecorder::observe(const Machine& machine, uint64_t nowUs) {
  // A frame due before this moment holds the screen seen before it.
  offerDue(nowUs, false);
  const ScreenCopy& latest = hasDue_ ? due_ : lastFrame_;
  if (!shows(machine, latest)) {
    if (anyFrame_ && shows(machine, lastFrame_)) {
      hasDue_ = false;
    } else {
      capture(machine, due_);
      // With the last start at 100000 and an interval of 20000, a change at 105000 is due at
      // 120000. A frame already waiting keeps its time.
      if (!hasDue_) dueUs_ = std::max(nowUs, lastFrameUs_ + frameIntervalUs_);
      hasDue_ = true;
    }
  }
  offerDue(nowUs, true);
}

bool ScreenRecorder::finish(uint64_t endUs) {
  offerDue(endUs, true);
  return !hasDue_ || dueUs_ > endUs;
}

void ScreenRecorder::offerDue(uint64_t nowUs, bool includeNow) {
  if (!hasDue_ || dueUs_ > nowUs || (dueUs_ == nowUs && !includeNow)) return;
  if (!sink_.offer(due_, dueUs_)) return;
  std::swap(lastFrame_, due_);
  lastFrameUs_ = dueUs_;
  anyFrame_ = true;
  hasDue_ = false;
}

}  // namespace pc
