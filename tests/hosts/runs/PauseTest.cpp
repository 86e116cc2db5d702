// Pause and the running deadline of the delays, on a clock of the test's own: the time
// paused is not the demo's, and delays run on from one another.

#include <gtest/gtest.h>

#include "hosts/runs/Pause.hpp"

namespace {

using namespace std::chrono_literals;
using pc::DelayDeadline;
using pc::Pause;

const Pause::TimePoint start{std::chrono::seconds(1000)};

TEST(PauseTest, CountsTheTimePausedAPauseInProgressIncluded) {
  Pause pause;
  EXPECT_FALSE(pause.on());
  EXPECT_FALSE(pause.set(false, start)) << "going on while running changes nothing";
  EXPECT_TRUE(pause.set(true, start + 10ms));
  EXPECT_FALSE(pause.set(true, start + 20ms)) << "a second pause is the same pause";
  EXPECT_EQ(pause.total(start + 40ms), 30ms);
  EXPECT_TRUE(pause.set(false, start + 50ms));
  EXPECT_EQ(pause.total(start + 90ms), 40ms);
  pause.set(true, start + 100ms);
  pause.set(false, start + 105ms);
  EXPECT_EQ(pause.total(start + 200ms), 45ms);
}

TEST(PauseTest, AWaitCountsOnlyTheTimeItWasNotPaused) {
  struct Case {
    const char* what;
    std::chrono::milliseconds pausedAt;  // after the wait began; negative: none
    std::chrono::milliseconds resumedAt;
    std::chrono::milliseconds lookedAt;
    std::chrono::milliseconds running;
  };
  const Case cases[] = {
      {"no pause in the wait (one before it)", -1ms, -1ms, 70ms, 70ms},
      {"a pause within the wait", 10ms, 40ms, 70ms, 40ms},
      {"a pause still on", 10ms, -1ms, 70ms, 10ms},
  };
  for (const Case& c : cases) {
    Pause pause;
    pause.set(true, start - 50ms);
    pause.set(false, start - 30ms);  // 20 ms paused before the wait began
    Pause::Duration before = pause.total(start);
    if (c.pausedAt >= 0ms) pause.set(true, start + c.pausedAt);
    if (c.resumedAt >= 0ms) pause.set(false, start + c.resumedAt);
    EXPECT_EQ(pause.runningTime(start, before, start + c.lookedAt), c.running) << c.what;
  }
}

TEST(DelayDeadlineTest, DelaysRunOnFromOneAnotherUntilFarBehind) {
  DelayDeadline deadline;
  deadline.begin(10ms, start, {});
  EXPECT_EQ(deadline.at({}), start + 10ms);
  // The demo worked 3 ms between its delays, and the timer woke 1 ms late: the next
  // deadline still follows the last one, not the time the delay began.
  deadline.begin(10ms, start + 14ms, {});
  EXPECT_EQ(deadline.at({}), start + 20ms);
  // Fallen behind by exactly the most allowed: still running on.
  deadline.begin(10ms, start + 20ms + DelayDeadline::mostBehind, {});
  EXPECT_EQ(deadline.at({}), start + 30ms);
  // Further behind (the demo waited for a key): it starts again from the delay's start.
  Pause::TimePoint later = start + 30ms + DelayDeadline::mostBehind + 1ms;
  deadline.begin(10ms, later, {});
  EXPECT_EQ(deadline.at({}), later + 10ms);
}

TEST(DelayDeadlineTest, APauseInADelayMovesItsDeadlineOnByThePause) {
  Pause pause;
  DelayDeadline deadline;
  pause.set(true, start - 1s);
  pause.set(false, start - 500ms);  // paused before the delay: not counted
  deadline.begin(100ms, start, pause.total(start));
  EXPECT_EQ(deadline.at(pause.total(start + 20ms)), start + 100ms);
  pause.set(true, start + 20ms);
  EXPECT_EQ(deadline.at(pause.total(start + 50ms)), start + 130ms) << "a pause in progress moves it as it goes";
  pause.set(false, start + 80ms);
  EXPECT_EQ(deadline.at(pause.total(start + 90ms)), start + 160ms);
  EXPECT_EQ(deadline.at(pause.total(start + 150ms)), start + 160ms) << "asked again, it moves no further";
}

}  // namespace
