#pragma once
// Which moments of a run become the frames of a recording. The host shows the recorder
// the machine at moments of its clock (its own steady clock, or the virtual clock of a
// scripted run); the screen that it sees at a moment is the screen from then until the
// next moment. A frame starts:
// - when the recording starts, with the screen of that moment;
// - when the screen (its mode, pixels, text or DAC) differs from the last frame, at
//   that moment, but never sooner than shortestFrameUs after the last frame's start: a
//   change that comes sooner waits until then, and the screen of that time (the last
//   one seen by then) is the frame. A screen that changes back in time starts none.
// A recording may ask for a longer interval between frames than shortestFrameUs (a
// screen that changes all over at every frame makes about 60 KB a frame).
// So every frame lasts at least 20 ms: GIF delays count hundredths of a second and
// browsers show delays under 2/100 s as 10/100 s.
//
// Frames are offered to a sink (the encoder). A sink that has no room refuses one; the
// frame then stays due and is offered again at the next moment with its own start
// time, carrying the latest screen by then: when the encoder falls behind, changes are
// merged into fewer frames, the timing stays right and nothing waits.

#include <cstdint>

#include "hosts/common/ScreenCopy.hpp"

namespace pc {

class FrameSink {
 public:
  virtual ~FrameSink() = default;
  // Takes the frame (copying the screen), or refuses it when it has no room.
  virtual bool offer(const ScreenCopy& screen, uint64_t startUs) = 0;
};

class ScreenRecorder {
 public:
  static constexpr uint64_t shortestFrameUs = 20'000;
  // On a virtual clock (a scripted run, the page), how often the host looks at the
  // screen while the demo polls: at the first poll this long after the last look.
  static constexpr uint64_t virtualLookIntervalUs = 1000;

  // Offers the first frame. If the sink refuses even that, it is offered again at the
  // next moment. Frames start at least frameIntervalUs apart (shortestFrameUs or more).
  ScreenRecorder(FrameSink& sink, const Machine& machine, uint64_t startUs, uint64_t frameIntervalUs = shortestFrameUs);

  void observe(const Machine& machine, uint64_t nowUs);
  // The last moment: a frame that is due by then is offered one last time. True when
  // nothing is left unoffered.
  bool finish(uint64_t endUs);

  uint64_t startUs() const { return startUs_; }

 private:
  void offerDue(uint64_t nowUs, bool includeNow);

  FrameSink& sink_;
  uint64_t startUs_;
  uint64_t frameIntervalUs_;
  ScreenCopy lastFrame_;  // the screen of the last frame offered and taken
  uint64_t lastFrameUs_;
  bool anyFrame_ = false;
  ScreenCopy due_;  // the latest screen that differs from the last frame
  bool hasDue_ = false;
  uint64_t dueUs_ = 0;  // when it starts
};

}  // namespace pc
