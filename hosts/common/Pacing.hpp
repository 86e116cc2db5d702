#pragma once
// The pacing of an interactive run: when input is taken in, when a frame is shown,
// when a waiting demo counts as idle and when a sleep wakes. It reads only the clock it
// is given and does no I/O, so a test can drive it on a clock of its own. The
// interactive host (window and terminal) paces its runs with all of it; the browser
// host uses only the clock's stride between polls, the idle test and the sleep steps,
// and shows frames and ends delays by rules of its own (hosts/browser/BrowserHost.hpp).
//
// - While the demo polls, input is due at most once a millisecond; the clock itself is
//   read only every so many polls, the stride doubling while reads come less than
//   250 us apart and halving while they come more than 1 ms apart, so that a demo
//   that spins keeps its speed.
// - Frames are due at the display's rate. One that would run past a deadline (the end
//   of a delay) waits for the next chance, unless it is a whole frame late already.
// - A screen unchanged for 100 ms means the demo is waiting, not working; after a
//   second of that, its sleeps between looks at the controllers grow to 20 ms.
// - A sleep wakes for the next frame if one is pending, else after its step; the last
//   sleep of a delay is aimed early by the median lateness of the last timed sleeps.

#include <array>
#include <chrono>
#include <cstddef>
#include <functional>

namespace pc {

class Pacing {
 public:
  using Clock = std::chrono::steady_clock;
  using TimePoint = Clock::time_point;
  using Duration = Clock::duration;
  using ClockReader = std::function<TimePoint()>;

  static constexpr Duration inputInterval = std::chrono::milliseconds(1);  // while the demo polls
  static constexpr Duration waitStep = std::chrono::milliseconds(8);       // longest sleep of a wait
  static constexpr Duration idleAfter = std::chrono::milliseconds(100);    // of an unchanged screen
  static constexpr Duration idlePollSleep = std::chrono::milliseconds(4);
  // A demo waiting longer than longIdleAfter sleeps longer between its looks at the
  // controllers: input from the window and the terminal wakes it at once anyway.
  static constexpr Duration longIdleAfter = std::chrono::seconds(1);
  static constexpr Duration longIdleSleep = std::chrono::milliseconds(20);
  static constexpr Duration mostLateness = std::chrono::microseconds(500);  // aimed for at most
  static constexpr int maxPollStride = 4096;
  static constexpr int defaultFrameRate = 60;

  explicit Pacing(ClockReader clock = Clock::now);

  TimePoint now() const { return clock_(); }
  // Starts the run at now: input and a frame are due, and the screen counts as changed.
  void start(TimePoint now);

  // Counts a poll of the keyboard; true when this one reads the clock.
  bool pollReadsClock() { return --pollsUntilClock_ <= 0; }
  // Reads the clock for a poll and adapts the stride to the time since the last read.
  TimePoint readClockAtPoll();
  int pollStride() const { return pollStride_; }

  // Whether input is to be taken in at now: once its interval has passed, or at once
  // when input is known to be waiting.
  bool inputDue(TimePoint now, bool inputWaiting) const { return now >= nextInputAt_ || inputWaiting; }
  void inputTaken(TimePoint now) { nextInputAt_ = now + inputInterval; }

  // Frames at framesPerSecond from now on, the first one due at now.
  void setFrameRate(int framesPerSecond, TimePoint now);
  Duration frameInterval() const { return frameInterval_; }
  // Whether a frame is to be shown at now with presentDeadline ahead (TimePoint::max()
  // for none).
  bool frameDue(TimePoint now, TimePoint presentDeadline) const;
  // A frame was shown at now: the next one is due an interval after this one, or an
  // interval after now when the run has fallen behind.
  void frameShown(TimePoint now);
  // What drawing a frame cost: the estimate follows a dearer frame at once and a
  // cheaper one slowly.
  void frameDrawn(Duration cost);
  Duration frameCost() const { return frameCost_; }

  void screenChanged(TimePoint now) { lastChangeAt_ = now; }
  // Whether the screen has stayed unchanged long enough that the demo is waiting.
  bool idle(TimePoint now) const { return now - lastChangeAt_ >= idleAfter; }
  // The longest sleep of a waiting demo at now: short at first, longer once it has
  // waited a while; step while it is not idle.
  Duration idleSleep(TimePoint now, Duration step) const {
    if (!idle(now)) return step;
    return now - lastChangeAt_ >= longIdleAfter ? longIdleSleep : idlePollSleep;
  }

  // The time to wake from a sleep of at most step: the next frame if one is pending
  // (a frame held back for a deadline once it is overdue), never before now.
  TimePoint wakeAt(TimePoint now, Duration step, bool framePending) const;

  // The time to aim the last sleep before deadline at, now being the time of asking:
  // early by the median lateness of the last sleeps, at most mostLateness and at most a
  // quarter of the time left, so that the lateness keeps being measured.
  TimePoint sleepAim(TimePoint deadline, TimePoint now) const;
  // A sleep aimed at aim ended at wokeAt, without being woken by input.
  void sleptUntil(TimePoint aim, TimePoint wokeAt);

 private:
  ClockReader clock_;

  int pollStride_ = 1;
  int pollsUntilClock_ = 1;
  TimePoint lastClockRead_{};

  TimePoint nextInputAt_{};
  Duration frameInterval_;
  TimePoint nextFrameAt_{};
  Duration frameCost_{};
  TimePoint lastChangeAt_{};

  // How late the last few timed sleeps woke.
  std::array<Duration, 9> lateness_{};
  size_t nextLateness_ = 0;
};

}  // namespace pc
