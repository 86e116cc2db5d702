// The rules by which a live run hands its input to the machine and writes it down,
// call by call, and the replay of a saved run on the same clock.

#include <gtest/gtest.h>

#include <fstream>

#include "hosts/common/StateHash.hpp"
#include "hosts/runs/LiveRun.hpp"
#include "tests/support/FreshMachine.hpp"
#include "tests/support/ScriptRun.hpp"

namespace {

using pc::Keystroke;
using pc::LiveRun;
using pc::Stick;
using pc::StickReading;

class LiveRunTest : public pctest::FreshMachineTest {
 protected:
  // The input lines of the log, as a saved run writes them (without its comments).
  static std::string inputLines(const LiveRun& run) {
    std::string script = run.log().script({run.nowUs(), 0, std::nullopt, false, ""}, "run.script");
    size_t at = script.find("exact\n") + 6;
    size_t end = script.find("# Saved while");
    return script.substr(at, end - at);
  }
  // One keyboard poll of the demo that reaches the host.
  static void poll(LiveRun& run) {
    run.beginCall();
    run.endCall();
    run.afterPoll();
  }
  static void delay(LiveRun& run, uint16_t milliseconds) {
    run.beginCall();
    run.endCall();
    run.afterDelay(milliseconds);
  }
};

TEST_F(LiveRunTest, KeysOfTheFirstCallCountAsTypedBeforeTheStartSticksWaitForTheNextCall) {
  LiveRun run(pc::machine(), {"demo"});
  run.start();
  run.keys().push('a', 0x1E);
  run.stick(Stick::A, StickReading{true, 0.25, 0.75, false, false});
  poll(run);
  EXPECT_TRUE(pc::machine().keyboard.pending());
  EXPECT_FALSE(pc::machine().gamePort.attached(Stick::A));
  poll(run);
  EXPECT_TRUE(pc::machine().gamePort.attached(Stick::A));
  EXPECT_EQ(inputLines(run), "key a\nwait 1us\nstick A 0.25 0.75\nwait 1us\n");
}

TEST_F(LiveRunTest, InputWaitsForACallLaterThanTheOneBefore) {
  LiveRun run(pc::machine(), {"demo"});
  run.start();
  poll(run);      // at 0
  delay(run, 0);  // at 1
  run.keys().push('b', 0x30);
  poll(run);  // at 1 too: a replay would meet the key at the delay
  EXPECT_FALSE(pc::machine().keyboard.pending());
  run.countLentPolls(41);  // polls that keyPending answered alone: 2 to 43
  poll(run);               // at 43
  EXPECT_TRUE(pc::machine().keyboard.pending());
  EXPECT_EQ(inputLines(run), "wait 43us\nkey b\nwait 1us\n");
}

TEST_F(LiveRunTest, AClickBetweenTwoCallsIsAPressAtOneAndAReleaseAtTheNext) {
  LiveRun run(pc::machine(), {"demo"});
  run.start();
  poll(run);
  run.stick(Stick::A, StickReading{true, 0.5, 0.5, true, false});
  run.stick(Stick::A, StickReading{true, 0.5, 0.5, false, false});
  delay(run, 10);  // at 1: the press
  EXPECT_EQ(pc::machine().gamePort.buttonBits() & 0x10, 0);
  poll(run);  // at 10001: the release, held back until the port is read
  EXPECT_EQ(pc::machine().gamePort.read() & 0x10, 0);
  EXPECT_EQ(pc::machine().gamePort.read() & 0x10, 0x10);
  poll(run);
  EXPECT_EQ(inputLines(run), "wait 1us\nstick A 0.5 0.5\npress A1\nwait 10ms\nrelease A1\nwait 2us\n");
}

// What a host that sleeps until input arrives asks before it sleeps.
TEST_F(LiveRunTest, InputIsStagedUntilACallHandsItOver) {
  LiveRun run(pc::machine(), {"demo"});
  run.start();
  EXPECT_FALSE(run.inputStaged());
  run.keys().push('a', 0x1E);
  EXPECT_TRUE(run.inputStaged());
  poll(run);
  EXPECT_FALSE(run.inputStaged());
  StickReading moved{true, 0.25, 0.75, false, false};
  run.stick(Stick::A, moved);
  EXPECT_TRUE(run.inputStaged());
  poll(run);
  EXPECT_FALSE(run.inputStaged());
  run.stick(Stick::A, moved);  // read again, unchanged
  EXPECT_FALSE(run.inputStaged());
  // A click between two calls: the press is staged, and then the release.
  run.stick(Stick::A, StickReading{true, 0.25, 0.75, true, false});
  run.stick(Stick::A, moved);
  EXPECT_TRUE(run.inputStaged());
  poll(run);
  EXPECT_TRUE(run.inputStaged());
  poll(run);
  EXPECT_FALSE(run.inputStaged());
}

// Whether a call handed the machine anything it did not hold: a host that sleeps while
// the demo waits takes that for work to do.
TEST_F(LiveRunTest, ACallSaysWhetherItHandedInputOver) {
  LiveRun run(pc::machine(), {"demo"});
  run.start();
  auto call = [&] {
    run.beginCall();
    bool handed = run.endCall();
    run.afterPoll();
    return handed;
  };
  EXPECT_FALSE(call());
  run.keys().push('a', 0x1E);
  EXPECT_TRUE(call());
  StickReading moved{true, 0.25, 0.75, false, false};
  run.stick(Stick::A, moved);
  EXPECT_TRUE(call());
  run.stick(Stick::A, moved);  // read again, unchanged
  EXPECT_FALSE(call());
  run.keys().push('b', 0x30);
  EXPECT_TRUE(run.duringWait(run.nowUs(), 100));
  EXPECT_FALSE(run.duringWait(run.nowUs(), 200));
}

TEST_F(LiveRunTest, AWaitForAKeyMovesTheClockByTheRealTimeWaited) {
  LiveRun run(pc::machine(), {"demo"});
  run.start();
  poll(run);  // readKey's poll at 0
  uint64_t waitStart = run.nowUs();
  run.duringWait(waitStart, 500);
  EXPECT_EQ(run.nowUs(), 1u);  // nothing arrived: the clock stays
  run.keys().push('c', 0x2E);
  run.duringWait(waitStart, 250'000);
  EXPECT_TRUE(pc::machine().keyboard.pending());
  EXPECT_EQ(run.nowUs(), 250'001u);
  EXPECT_EQ(inputLines(run), "wait 250001us\nkey c\n");
}

TEST_F(LiveRunTest, AReplayPlaysTheSavedRunOnTheClockThenHandsOver) {
  std::filesystem::path folder = pctest::freshFolder();
  uint64_t fresh = pc::stateHash(pc::machine());
  std::ofstream(folder / "saved.script") << "exact\nstick B 1 0\nwait 5us\nkey x\nverify " << pc::stateHashText(fresh)
                                         << "\nwait 5us\nverify 0000000000000000\n";
  LiveRun run(pc::machine(), {"demo"});
  std::string error;
  ASSERT_TRUE(run.loadReplay((folder / "saved.script").string(), error)) << error;
  run.start();
  EXPECT_TRUE(pc::machine().gamePort.attached(Stick::B));
  EXPECT_TRUE(run.replaying());
  poll(run);  // at 0
  EXPECT_EQ(run.pollsBeforeNextCommand(), 4u);
  run.keys().push('u', 0x16);  // the user's key during the replay is dropped
  run.stick(Stick::A, StickReading{true, 0.25, 0.75, false, false});
  EXPECT_FALSE(run.inputStaged()) << "nothing is handed over while the run replays";
  run.countLentPolls(4);
  poll(run);  // at 5
  EXPECT_EQ(pc::machine().keyboard.read(), 'x');
  EXPECT_FALSE(run.takeMismatch()) << "the first verify holds";
  run.countLentPolls(4);
  poll(run);  // at 10
  EXPECT_EQ(run.takeMismatch(), (folder / "saved.script").string() + ":7: the run went another way (state " +
                                    pc::stateHashText(pc::stateHash(pc::machine())) + ", expected 0000000000000000)");
  EXPECT_FALSE(run.replaying());
  EXPECT_TRUE(run.takeReplayEnded());
  EXPECT_FALSE(run.takeReplayEnded());
  EXPECT_FALSE(pc::machine().keyboard.pending());
  run.keys().push('v', 0x2F);
  // The sticks stay where the replay left them, read as they were at the hand-over,
  // until the user moves them.
  run.stick(Stick::A, StickReading{true, 0.25, 0.75, false, false});
  poll(run);
  EXPECT_EQ(pc::machine().keyboard.read(), 'v');
  EXPECT_FALSE(pc::machine().gamePort.attached(Stick::A));
  EXPECT_FALSE(run.inputStaged());
  run.stick(Stick::A, StickReading{true, 0.5, 0.75, false, false});
  EXPECT_TRUE(run.inputStaged());
  poll(run);
  EXPECT_TRUE(pc::machine().gamePort.attached(Stick::A));
  EXPECT_EQ(inputLines(run), "stick B 1 0\nwait 5us\nkey x\nwait 6us\nkey v\nwait 1us\nstick A 0.5 0.75\nwait 1us\n");
  std::filesystem::remove_all(folder);
}

TEST_F(LiveRunTest, AReplayThatCannotBeReadSaysWhere) {
  std::filesystem::path folder = pctest::freshFolder();
  std::ofstream(folder / "bad.script") << "key a\nfly\n";
  LiveRun run(pc::machine(), {"demo"});
  std::string error;
  EXPECT_FALSE(run.loadReplay((folder / "bad.script").string(), error));
  EXPECT_EQ(error, (folder / "bad.script").string() + ":2: unknown command 'fly'");
  EXPECT_FALSE(run.loadReplay((folder / "none.script").string(), error));
  EXPECT_NE(error.find("none.script: cannot read the script"), std::string::npos) << error;
  std::filesystem::remove_all(folder);
}

}  // namespace
