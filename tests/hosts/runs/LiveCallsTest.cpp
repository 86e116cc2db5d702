// The call protocol of every live host, driven in-process by a host of the test's own
// on a clock of its own: what the demo's polls, waits and delays do to the run's
// virtual clock and its saved script, with pauses, lent polls and replays. The window
// and the browser's page run on this same protocol, so what holds here holds there.

#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include "hosts/common/StateHash.hpp"
#include "hosts/runs/LiveCalls.hpp"
#include "platform/FarPointer.hpp"
#include "platform/Host.hpp"
#include "platform/Memory.hpp"
#include "tests/support/FreshMachine.hpp"

namespace {

using namespace std::chrono_literals;
using pc::LiveCalls;
using pc::LiveHost;

// A live host whose clock moves only when it sleeps, and whose input arrives at the
// times the test sets.
class TestHost : public LiveHost {
 public:
  TimePoint now{std::chrono::seconds(100)};
  std::vector<std::string> told;
  // Input that arrives once the clock reaches its time.
  std::deque<std::pair<TimePoint, std::function<void()>>> arrivals;
  // How long a rest while paused lasts, and what the user does then.
  std::function<void()> whilePaused;

  void callBegins(Call) override {}
  void attend(TimePoint, TimePoint, bool) override { deliver(); }
  void restAtPoll(TimePoint) override { sleepUntil(now + 4ms); }
  bool restInWait(TimePoint, bool) override { return sleepUntil(now + 8ms); }
  TimePoint wakeInDelay(TimePoint, TimePoint deadline) override { return deadline; }
  bool sleepUntil(TimePoint wakeAt) override {
    if (!arrivals.empty() && arrivals.front().first < wakeAt) wakeAt = std::max(now, arrivals.front().first);
    now = std::max(now, wakeAt);
    return deliver();
  }
  bool sleepToDeadline(TimePoint deadline) override { return sleepUntil(deadline); }
  void restWhilePaused() override {
    now += 10ms;
    if (whilePaused) whilePaused();
  }
  void tell(const std::string& message) override { told.push_back(message); }
  std::vector<pc::Change> changes;
  void changeMade(const pc::Change& change) override { changes.push_back(change); }
  // The changes held at a call, as they are shown, with the time.
  std::vector<std::pair<TimePoint, pc::Change>> shown;
  void changeShown(const pc::Change& change) override { shown.push_back({now, change}); }
  uint64_t callDueUs = UINT64_MAX;
  uint64_t nextCallDueUs() const override { return callDueUs; }

 private:
  bool deliver() {
    bool any = false;
    while (!arrivals.empty() && arrivals.front().first <= now) {
      arrivals.front().second();
      arrivals.pop_front();
      any = true;
    }
    return any;
  }
};

class LiveCallsTest : public pctest::FreshMachineTest {
 protected:
  TestHost host_;
  int32_t lentPolls_ = 0;
  LiveCalls calls_{pc::machine(), host_, lentPolls_, {"demo"}, [this] { return host_.now; }};

  // The input lines of the run so far, as a saved run writes them.
  std::string inputLines() {
    std::string script = calls_.run().log().script(calls_.ending(std::nullopt), "run.script");
    size_t at = script.find("exact\n") + 6;
    return script.substr(at, script.find("# Saved while") - at);
  }
  // The demo makes the polls lent to it, as keyPending answers them alone.
  void spendLentPolls() { lentPolls_ = 0; }
  void typeAt(std::chrono::milliseconds after, char character, uint8_t scanCode) {
    host_.arrivals.push_back(
        {host_.now + after, [this, character, scanCode] { calls_.run().keys().push(character, scanCode); }});
  }
};

TEST_F(LiveCallsTest, APauseHoldsTheDemoAfterTheLentPollsAreCountedSoARunSavedMeanwhileEndsWhereTheDemoIs) {
  calls_.start();
  calls_.poll();
  int32_t lent = lentPolls_;
  ASSERT_GT(lent, 0) << "a poll lends the next ones";
  spendLentPolls();
  // The user pauses; the demo's next poll holds there, and a run saved meanwhile has
  // the time of that poll: the lent ones counted.
  calls_.setPaused(true);
  uint64_t savedAtUs = 0;
  host_.whilePaused = [&] {
    savedAtUs = calls_.ending(std::nullopt).clockUs;
    calls_.setPaused(false);
  };
  calls_.poll();
  EXPECT_EQ(savedAtUs, 1u + uint64_t(lent));
  EXPECT_EQ(calls_.run().nowUs(), 2u + uint64_t(lent));
}

TEST_F(LiveCallsTest, NoPollsAreLentPastTheTimeTheHostMustMeetACall) {
  calls_.start();
  // The stride of lent polls grows as the demo keeps polling.
  for (int polls = 0; polls < 1000 && lentPolls_ <= 10; ++polls) {
    spendLentPolls();
    calls_.poll();
  }
  ASSERT_GT(lentPolls_, 10) << "a poll lends the next ones";
  // The host must look at the screen 5 us after the next call, at a call of its own:
  // the next call (counting those lent) lends the 4 polls between, then the call meets
  // the time due.
  host_.callDueUs = calls_.run().nowUs() + uint64_t(lentPolls_) + 5;
  spendLentPolls();
  calls_.poll();
  EXPECT_EQ(lentPolls_, 4) << "the polls after this one up to the time due";
  spendLentPolls();
  calls_.poll();
  EXPECT_EQ(calls_.run().nowUs(), host_.callDueUs + 1) << "the call met the time due, then moved the clock";
  EXPECT_EQ(lentPolls_, 0) << "a time due past lends nothing";
}

TEST_F(LiveCallsTest, KeysTypedWhilePausedAreNotTheDemos) {
  calls_.start();
  calls_.setPaused(true);
  int rests = 0;
  host_.whilePaused = [&] {
    calls_.run().keys().push('p', 0x19);
    if (++rests == 2) calls_.setPaused(false);
  };
  calls_.poll();
  EXPECT_FALSE(pc::machine().keyboard.pending());
  EXPECT_EQ(inputLines(), "wait 1us\n");
}

TEST_F(LiveCallsTest, AKeyWaitCountsOnlyTheTimeItWasNotPaused) {
  calls_.start();
  calls_.poll();  // readKey's poll, at 0
  typeAt(50ms, 'k', 0x25);
  // Paused 30 ms into the wait, for 20 ms (two rests of 10 ms).
  host_.arrivals.push_front({host_.now + 30ms, [this] { calls_.setPaused(true); }});
  int rests = 0;
  host_.whilePaused = [&] {
    if (++rests == 2) calls_.setPaused(false);
  };
  calls_.waitForKey();
  ASSERT_TRUE(pc::machine().keyboard.pending());
  // The key came 50 ms into the wait in real time, 30 ms of it running.
  EXPECT_EQ(calls_.run().nowUs(), 1u + 30'000u);
  EXPECT_EQ(inputLines(), "wait 30001us\nkey k\n");
}

TEST_F(LiveCallsTest, ADelayLastsAsLongAgainAsAPauseInItAndMovesTheClockByItsLengthAtItsEnd) {
  calls_.start();
  LiveHost::TimePoint began = host_.now;
  host_.arrivals.push_back({began + 4ms, [this] { calls_.setPaused(true); }});
  int rests = 0;
  host_.whilePaused = [&] {
    EXPECT_EQ(calls_.run().nowUs(), 0u) << "the delay's time is the demo's only at its end";
    if (++rests == 3) calls_.setPaused(false);
  };
  calls_.delay(10);
  EXPECT_EQ(host_.now - began, 40ms);
  EXPECT_EQ(calls_.run().nowUs(), 10'000u);
  EXPECT_EQ(calls_.delays(), 1u);
}

TEST_F(LiveCallsTest, AReplayStopsAtTheFirstCheckThatDoesNotHoldAndTellsOnlyThat) {
  std::string fresh = pc::stateHashText(pc::stateHash(pc::machine()));
  std::string error;
  ASSERT_TRUE(calls_.run().loadReplayText(
      "exact\nverify " + fresh + "\nwait 1us\nverify 0000000000000000\nwait 1us\nverify 0000000000000001\n", "saved",
      error))
      << error;
  calls_.start();
  calls_.poll();  // at 0: the first check holds
  try {
    calls_.poll();  // at 1
    FAIL() << "the run goes on past a check that does not hold";
  } catch (const pc::RunStopped& stopped) {
    EXPECT_EQ(stopped.exitStatus, pc::wentAnotherWayStatus);
  }
  EXPECT_EQ(calls_.finish(0), pc::wentAnotherWayStatus);
  ASSERT_EQ(host_.told.size(), 1u);
  EXPECT_EQ(host_.told[0], "saved:4: the run went another way (state " + fresh + ", expected 0000000000000000)");
}

TEST_F(LiveCallsTest, AReplayThatRunsOutSaysItsChecksHeldAndHandsOver) {
  std::string fresh = pc::stateHashText(pc::stateHash(pc::machine()));
  std::string error;
  ASSERT_TRUE(calls_.run().loadReplayText("exact\nwait 1us\nverify " + fresh + "\n", "saved", error)) << error;
  calls_.start();
  calls_.poll();
  calls_.poll();
  EXPECT_EQ(host_.told, (std::vector<std::string>{"the replay held all 1 checks", pc::replayEndedMessage}));
  EXPECT_EQ(calls_.finish(0), 0);
  EXPECT_EQ(host_.told.size(), 2u) << "told once";
}

TEST_F(LiveCallsTest, ChecksTheDemoEndedBeforeAreMadeAgainstTheStateAtTheEnd) {
  std::string fresh = pc::stateHashText(pc::stateHash(pc::machine()));
  struct Case {
    const char* what;
    std::string expected;
    int status;
    const char* told;
  };
  const Case cases[] = {
      {"the last check holds", fresh, 3, "the replay held all 1 checks"},
      {"the last check does not hold", "0000000000000000", pc::wentAnotherWayStatus,
       "saved:3: the run went another way"},
  };
  for (const Case& c : cases) {
    pc::resetMachine();
    TestHost host;
    int32_t lent = 0;
    LiveCalls calls(pc::machine(), host, lent, {"demo"}, [&host] { return host.now; });
    std::string error;
    // A saved run's end: past the demo's last call.
    ASSERT_TRUE(calls.run().loadReplayText("exact\nwait 1s\nverify " + c.expected + "\n", "saved", error)) << error;
    calls.start();
    calls.poll();
    EXPECT_EQ(calls.finish(3), c.status) << c.what;
    ASSERT_EQ(host.told.size(), 1u) << c.what;
    EXPECT_EQ(host.told[0].substr(0, std::string(c.told).size()), c.told) << c.what;
  }
}

TEST_F(LiveCallsTest, AReplayStoppedByTheHostIsNotCheckedPastTheStop) {
  std::string error;
  ASSERT_TRUE(calls_.run().loadReplayText("exact\nwait 1s\nverify 0000000000000000\n", "saved", error)) << error;
  calls_.start();
  calls_.poll();
  EXPECT_THROW(calls_.stop(0, "the window was closed"), pc::RunStopped);
  EXPECT_EQ(calls_.finish(0), 0);
  EXPECT_TRUE(host_.told.empty());
}

TEST_F(LiveCallsTest, AStopSaysHowTheRunEndedInItsSavedScript) {
  calls_.start();
  calls_.poll();
  try {
    calls_.stop(0, "the window was closed");
  } catch (const pc::RunStopped& stopped) {
    EXPECT_EQ(stopped.exitStatus, 0);
  }
  pc::RunLog::Ending ending = calls_.ending(0);
  EXPECT_TRUE(ending.endedByUser);
  EXPECT_EQ(ending.how, "the window was closed");
  EXPECT_EQ(ending.clockUs, 1u);
}

TEST_F(LiveCallsTest, WatchedTheHostIsHandedEveryChangeToVideoMemoryAndTheDacOneByOne) {
  using pc::Change;
  const FarPointer screen = farPointer(videoSegment, 0);
  screen[16100] = 9;  // unwatched: the host hears nothing
  EXPECT_TRUE(host_.changes.empty());
  calls_.watchChanges(true);
  screen[16100] = 10;
  farMemoryFill(screen + 65534, 4, 3);  // wraps at the end of the window
  uint8_t data[2] = {7, 8};
  farMemoryFill(farPointer(data), 0, 2);  // not video memory
  pc::machine().vga.dac.setWriteIndex(7);
  pc::machine().vga.dac.writeData(63);
  pc::machine().vga.dac.writeData(0x41);  // kept as 6 bits
  EXPECT_EQ(host_.changes, (std::vector<Change>{{Change::Kind::video, 16100, 0, 9, 10, {}},
                                                {Change::Kind::video, 65534, 0, 0, 4, {}},
                                                {Change::Kind::video, 65535, 0, 0, 4, {}},
                                                {Change::Kind::video, 0, 0, 0, 4, {}},
                                                {Change::Kind::dac, 7, 0, pc::defaultPalette()[7].red, 63, {}},
                                                {Change::Kind::dac, 7, 1, pc::defaultPalette()[7].green, 1, {}}}));
  EXPECT_EQ(pc::videoMemory[16100], 10);
  calls_.watchChanges(false);
  screen[16100] = 11;
  EXPECT_EQ(host_.changes.size(), 6u);
}


// The demo's own drawing, between its calls: pixels of colour 1, 2, 3... at offsets
// 0, 1, 2...
void drawPixels(int count) {
  const FarPointer screen = farPointer(videoSegment, 0);
  for (int pixel = 0; pixel < count; ++pixel) screen[uint16_t(pixel)] = uint8_t(pixel + 1);
}

std::vector<uint8_t> firstPixels(int count) {
  return std::vector<uint8_t>(pc::videoMemory.begin(), pc::videoMemory.begin() + count);
}

TEST_F(LiveCallsTest, SlowedEverythingTheDemoDoesTakesAsManyTimesAsLongButItsClockDoesNot) {
  calls_.setSpeed(*pc::speedNamed("1/4"));
  calls_.start();
  calls_.poll();
  // The demo works for 5 ms, then polls: the poll holds it 15 ms more.
  host_.now += 5ms;
  LiveHost::TimePoint before = host_.now;
  calls_.poll();
  EXPECT_EQ(host_.now - before, 15ms);
  // A delay of 10 ms lasts 40.
  before = host_.now;
  calls_.delay(10);
  EXPECT_EQ(host_.now - before, 40ms);
  EXPECT_EQ(calls_.run().nowUs(), 2u + 10'000u) << "the demo's clock is as at full speed";
}

TEST_F(LiveCallsTest, AtARateOfChangesTheDemoIsHeldAtItsCallWhileItsChangesAreShownOneByOne) {
  calls_.start();
  calls_.setSpeed(*pc::speedNamed("10/s"));
  drawPixels(3);
  EXPECT_EQ(firstPixels(3), (std::vector<uint8_t>{1, 2, 3})) << "the demo draws at its own speed";
  LiveHost::TimePoint began = host_.now;
  calls_.poll();
  ASSERT_EQ(host_.shown.size(), 3u);
  for (size_t index = 0; index < 3; ++index) {
    EXPECT_EQ(host_.shown[index].first - began, 100ms * index) << index;
    EXPECT_EQ(host_.shown[index].second, (pc::Change{pc::Change::Kind::video, uint16_t(index), 0, 0, uint8_t(index + 1), {}}));
  }
  EXPECT_EQ(firstPixels(3), (std::vector<uint8_t>{1, 2, 3}));
  ASSERT_TRUE(calls_.changes().last.has_value());
  EXPECT_EQ(calls_.changes().last->at, 2u);
  EXPECT_EQ(calls_.changes().videoWrites, 3u);
  // The next changes keep the rate: the first 100 ms after the last before.
  farPointer(videoSegment, 0)[5] = 7;
  calls_.poll();
  ASSERT_EQ(host_.shown.size(), 4u);
  EXPECT_EQ(host_.shown[3].first - began, 300ms);
}

TEST_F(LiveCallsTest, PausedAStepShowsTheNextSingleChangeAndAStepToTheNextCallTheRest) {
  calls_.start();
  calls_.setPaused(true);
  int rest = 0;
  std::vector<std::vector<uint8_t>> seen;
  host_.whilePaused = [&] {
    seen.push_back(firstPixels(3));
    switch (rest++) {
      case 0: calls_.step(LiveCalls::Step::change); break;  // nothing held: the demo runs on
      case 1: calls_.step(LiveCalls::Step::change); break;
      case 2: calls_.step(LiveCalls::Step::call); break;
      default: calls_.setPaused(false);
    }
  };
  calls_.poll();  // held at its first call, then let run by the step
  EXPECT_EQ(rest, 1);
  drawPixels(3);
  calls_.poll();
  EXPECT_EQ(seen, (std::vector<std::vector<uint8_t>>{
                      {0, 0, 0},  // paused before the demo drew
                      {1, 0, 0},  // the step: its first change
                      {1, 2, 0},  // the next step
                      {1, 2, 3},  // to the next call
                  }));
  EXPECT_FALSE(calls_.paused());
  EXPECT_EQ(calls_.run().nowUs(), 2u);
}

TEST_F(LiveCallsTest, AStepRunsTheDemoOnThroughItsDelaysUnwaited) {
  calls_.start();
  calls_.setPaused(true);
  bool stepped = false;
  host_.whilePaused = [&] {
    if (!stepped) {
      stepped = calls_.step(LiveCalls::Step::change);
    } else {
      calls_.setPaused(false);
    }
  };
  calls_.poll();
  LiveHost::TimePoint before = host_.now;
  calls_.delay(500);
  EXPECT_EQ(host_.now - before, 0ms);
  EXPECT_EQ(calls_.run().nowUs(), 1u + 500'000u);
}

TEST_F(LiveCallsTest, AStepWhilePausedInADelayBegunBeforeEndsTheDelayThere) {
  calls_.start();
  calls_.poll();
  // Paused 100 ms into a delay of 500 ms and stepped at once; going on 200 ms later
  // would end the delay 800 ms after it began, had the step not ended it.
  host_.arrivals.push_back({host_.now + 100ms, [this] {
                              calls_.setPaused(true);
                              calls_.step(LiveCalls::Step::change);
                            }});
  host_.arrivals.push_back({host_.now + 300ms, [this] { calls_.setPaused(false); }});
  LiveHost::TimePoint before = host_.now;
  calls_.delay(500);
  EXPECT_EQ(host_.now - before, 100ms);
  EXPECT_EQ(calls_.run().nowUs(), 1u + 500'000u);
}

TEST_F(LiveCallsTest, ARunSavedWhileChangesAreHeldEndsWithTheStateTheDemoLeftNotThePictureShown) {
  calls_.start();
  calls_.poll();
  calls_.setPaused(true);
  drawPixels(2);
  uint64_t whole = pc::stateHash(pc::machine());
  std::optional<uint64_t> saved;
  host_.whilePaused = [&] {
    EXPECT_EQ(firstPixels(2), (std::vector<uint8_t>{0, 0})) << "held back from the picture";
    saved = calls_.ending(std::nullopt).stateHash;
    EXPECT_EQ(firstPixels(2), (std::vector<uint8_t>{0, 0})) << "still held back";
    calls_.setPaused(false);
  };
  calls_.poll();
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(*saved, whole);
}

TEST_F(LiveCallsTest, MaxIsASpeedOfReplaysOnly) {
  EXPECT_FALSE(calls_.setSpeed(*pc::speedNamed("max")));
  EXPECT_EQ(calls_.speed(), pc::Speed::full());
  std::string error;
  ASSERT_TRUE(calls_.run().loadReplayText("exact\nwait 2s\nkey a\n", "saved", error)) << error;
  calls_.start();
  EXPECT_TRUE(calls_.setSpeed(*pc::speedNamed("max")));
  LiveHost::TimePoint before = host_.now;
  calls_.delay(1000);
  calls_.poll();
  calls_.waitForKey();
  EXPECT_EQ(host_.now - before, 0ms) << "neither the delay nor the wait for the key waited";
  EXPECT_TRUE(pc::machine().keyboard.pending());
  EXPECT_EQ(calls_.run().nowUs(), 2'000'000u);
}

}  // namespace
