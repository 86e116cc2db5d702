// The pacing of interactive runs, driven on a clock that moves only when told.

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "hosts/common/Pacing.hpp"

namespace {

using namespace std::chrono_literals;
using pc::Pacing;
using TimePoint = Pacing::TimePoint;

constexpr TimePoint startTime = TimePoint{} + 1h;

class PacingTest : public ::testing::Test {
 protected:
  PacingTest() { pacing.start(startTime); }

  TimePoint clockNow = startTime;
  Pacing pacing{[this] { return clockNow; }};
};

// Polls until one reads the clock, the clock moving by step at each poll; the number of
// polls that took.
int pollsToClockRead(Pacing& pacing, TimePoint& clockNow, Pacing::Duration step) {
  int polls = 0;
  for (;;) {
    ++polls;
    clockNow += step;
    if (pacing.pollReadsClock()) {
      pacing.readClockAtPoll();
      return polls;
    }
  }
}

TEST_F(PacingTest, ClockIsReadEveryStridePolls) {
  EXPECT_EQ(pollsToClockRead(pacing, clockNow, 1us), 1);
  // Reads 1 us apart: the stride doubles at each read, up to its bound.
  std::vector<int> strides;
  for (int read = 0; read < 14; ++read) {
    strides.push_back(pacing.pollStride());
    pollsToClockRead(pacing, clockNow, 0us);
  }
  EXPECT_EQ(strides, (std::vector<int>{2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 4096, 4096}));
  EXPECT_EQ(pollsToClockRead(pacing, clockNow, 0us), 4096);
}

TEST_F(PacingTest, StrideHalvesWhenReadsComeMoreThanAMillisecondApart) {
  for (int read = 0; read < 4; ++read) pollsToClockRead(pacing, clockNow, 1us);
  ASSERT_EQ(pacing.pollStride(), 16);
  struct Case {
    Pacing::Duration sinceLastRead;
    int strideAfter;
  };
  // 16 polls: 1 ms apart, kept; more than 1 ms, halved; 250 us or more, kept; below, doubled.
  for (Case c : {Case{1ms, 16}, Case{1001us, 8}, Case{2ms, 4}, Case{250us, 4}, Case{249us, 8}, Case{5ms, 4},
                 Case{5ms, 2}, Case{5ms, 1}, Case{5ms, 1}}) {
    int polls = pacing.pollStride();
    for (int i = 1; i < polls; ++i) ASSERT_FALSE(pacing.pollReadsClock());
    clockNow += c.sinceLastRead;
    ASSERT_TRUE(pacing.pollReadsClock());
    EXPECT_EQ(pacing.readClockAtPoll(), clockNow);
    EXPECT_EQ(pacing.pollStride(), c.strideAfter) << "after " << c.sinceLastRead.count() << " ns";
  }
}

TEST_F(PacingTest, InputIsDueOnceAMillisecondOrWhenWaiting) {
  EXPECT_TRUE(pacing.inputDue(startTime, false));
  pacing.inputTaken(startTime);
  EXPECT_FALSE(pacing.inputDue(startTime + 999us, false));
  EXPECT_TRUE(pacing.inputDue(startTime + 999us, true));
  EXPECT_TRUE(pacing.inputDue(startTime + 1ms, false));
}

TEST_F(PacingTest, FramesFollowTheDisplayRate) {
  EXPECT_EQ(pacing.frameInterval(), std::chrono::nanoseconds(16666666));
  pacing.setFrameRate(100, startTime);
  EXPECT_EQ(pacing.frameInterval(), 10ms);
  constexpr TimePoint never = TimePoint::max();
  EXPECT_TRUE(pacing.frameDue(startTime, never));
  pacing.frameShown(startTime + 3ms);
  EXPECT_FALSE(pacing.frameDue(startTime + 9ms, never));
  EXPECT_TRUE(pacing.frameDue(startTime + 10ms, never));
  // Shown late but within the interval: the next keeps to the rate.
  pacing.frameShown(startTime + 14ms);
  EXPECT_FALSE(pacing.frameDue(startTime + 19ms, never));
  EXPECT_TRUE(pacing.frameDue(startTime + 20ms, never));
  // Shown more than an interval late: the next is an interval after the showing.
  pacing.frameShown(startTime + 35ms);
  EXPECT_FALSE(pacing.frameDue(startTime + 44ms, never));
  EXPECT_TRUE(pacing.frameDue(startTime + 45ms, never));
}

TEST_F(PacingTest, FrameWithoutTimeBeforeTheDeadlineWaitsUnlessAFrameLate) {
  pacing.setFrameRate(100, startTime);
  pacing.frameDrawn(2ms);
  struct Case {
    Pacing::Duration now;
    Pacing::Duration deadline;
    bool due;
  };
  for (Case c : {Case{0ms, 3ms, true}, Case{0ms, 2ms, false}, Case{1ms, 2ms, false}, Case{9ms, 10ms, false},
                 Case{10ms, 11ms, true}, Case{10ms, 10ms, true}}) {
    EXPECT_EQ(pacing.frameDue(startTime + c.now, startTime + c.deadline), c.due)
        << "at " << c.now.count() << " with the deadline at " << c.deadline.count();
  }
}

TEST_F(PacingTest, FrameCostFollowsADearerFrameAtOnceAndACheaperOneSlowly) {
  pacing.frameDrawn(800us);
  EXPECT_EQ(pacing.frameCost(), 800us);
  pacing.frameDrawn(100us);
  EXPECT_EQ(pacing.frameCost(), 700us);
  pacing.frameDrawn(1ms);
  EXPECT_EQ(pacing.frameCost(), 1ms);
}

TEST_F(PacingTest, UnchangedScreenIsIdleAfterATenthOfASecond) {
  EXPECT_FALSE(pacing.idle(startTime + 99ms));
  EXPECT_TRUE(pacing.idle(startTime + 100ms));
  pacing.screenChanged(startTime + 50ms);
  EXPECT_FALSE(pacing.idle(startTime + 149ms));
  EXPECT_TRUE(pacing.idle(startTime + 150ms));
}

TEST_F(PacingTest, SleepWakesForAPendingFrame) {
  pacing.setFrameRate(100, startTime);
  pacing.frameShown(startTime);  // the next frame at 10 ms
  struct Case {
    Pacing::Duration now;
    Pacing::Duration step;
    bool framePending;
    Pacing::Duration wake;
  };
  for (Case c : {Case{0ms, 8ms, false, 8ms}, Case{0ms, 8ms, true, 8ms}, Case{4ms, 8ms, true, 10ms},
                 Case{4ms, 4ms, true, 8ms}, Case{9ms, 8ms, false, 17ms},
                 // Held back for a deadline: woken once it is a frame late.
                 Case{10ms, 8ms, true, 18ms}, Case{15ms, 8ms, true, 20ms}, Case{15ms, 4ms, true, 19ms},
                 // Later than that: at once.
                 Case{25ms, 8ms, true, 25ms}}) {
    EXPECT_EQ(pacing.wakeAt(startTime + c.now, c.step, c.framePending), startTime + c.wake)
        << "at " << c.now.count() << " with a step of " << c.step.count();
  }
}

TEST_F(PacingTest, LastSleepIsAimedEarlyByTheMedianLateness) {
  constexpr TimePoint deadline = startTime + 10ms;
  // Nothing measured yet: aimed at the deadline.
  EXPECT_EQ(pacing.sleepAim(deadline, startTime), deadline);
  // Nine sleeps remembered; the median of these is 300 us.
  for (auto late : {100us, 900us, 300us, 200us, 400us, 50us, 700us, 350us, 250us}) {
    pacing.sleptUntil(startTime, startTime + late);
  }
  EXPECT_EQ(pacing.sleepAim(deadline, startTime), deadline - 300us);
  // Never more than a quarter of the time left.
  EXPECT_EQ(pacing.sleepAim(deadline, deadline - 800us), deadline - 200us);
  // A sleep that woke early counts as on time; the oldest measurement gives way.
  pacing.sleptUntil(startTime, startTime - 1ms);
  pacing.sleptUntil(startTime, startTime);
  EXPECT_EQ(pacing.sleepAim(deadline, startTime), deadline - 250us);
}

TEST_F(PacingTest, AimIsEarlyByAtMostHalfAMillisecond) {
  for (int i = 0; i < 9; ++i) pacing.sleptUntil(startTime, startTime + 3ms);
  EXPECT_EQ(pacing.sleepAim(startTime + 1s, startTime), startTime + 1s - 500us);
}

}  // namespace
