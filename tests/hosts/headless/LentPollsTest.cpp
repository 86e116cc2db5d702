// Keyboard polls that the headless host lends to keyPending are answered without it,
// yet every poll still moves the virtual clock by 1 us and every command still runs at
// the first poll at or after its time.

#include <gtest/gtest.h>

#include <variant>
#include <vector>

#include "hosts/headless/HeadlessHost.hpp"
#include "machine/Machine.hpp"
#include "platform/Host.hpp"
#include "platform/Keyboard.hpp"
#include "platform/Timing.hpp"
#include "tests/support/FreshMachine.hpp"

namespace {

// std::get throws if the parser returned something other than a script, so a mistyped script fails
// its test at once.
pc::Script scriptOf(const char* text) { return std::get<pc::Script>(pc::parseScript(text)); }

class LentPollsTest : public pctest::FreshMachineTest {
 protected:
  // This runs even when an ASSERT ends a test early, so the next test does not start with this
  // one's host.
  void TearDown() override { pc::setHost(nullptr); }
};

TEST_F(LentPollsTest, EveryPollMovesTheClockByOneMicrosecond) {
  pc::HeadlessHost host(pc::machine(), scriptOf("wait 1s\nkey x\n"), "test", ".");
  pc::setHost(&host);
  host.start();
  // These polls cover the first 0.1 s, well before the key at 1 s, so none may see it.
  for (int poll = 0; poll < 100'000; ++poll) ASSERT_FALSE(keyPending());
  EXPECT_EQ(host.clockUs(), 100'000u);
  delayMs(2);
  EXPECT_EQ(host.clockUs(), 102'000u);
  for (int poll = 0; poll < 7; ++poll) keyPending();
  EXPECT_EQ(host.clockUs(), 102'007u);
  // The delay moved the clock by 2000 us but is no poll: 100,000 + 7 polls against 102,007 us.
  EXPECT_EQ(host.polls(), 100'007u);
}

TEST_F(LentPollsTest, AKeyIsSeenByThePollAtItsTimeAndNotBefore) {
  struct Case {
    const char* script;
    int firstPollThatSeesIt;  // the poll made at this clock time
  } cases[] = {
      {"key a\n", 0},
      {"wait 1us\nkey a\n", 1},
      {"wait 5us\nkey a\n", 5},
      {"wait 1ms\nkey a\n", 1000},
      {"wait 2ms\nstick A 0.5 0.5\nwait 3us\nkey a\n", 2003},
  };
  for (const Case& c : cases) {
    // All cases share one fixture, so the machine is reset by hand between them.
    pc::resetMachine();
    pc::HeadlessHost host(pc::machine(), scriptOf(c.script), "test", ".");
    pc::setHost(&host);
    host.start();
    int poll = 0;
    while (!keyPending()) ++poll;
    EXPECT_EQ(poll, c.firstPollThatSeesIt) << c.script;
    // The poll that sees the key moves the clock as well: for "wait 5us" five polls fail, the
    // sixth succeeds and the clock reads 6.
    EXPECT_EQ(host.clockUs(), uint64_t(poll) + 1) << c.script;
    EXPECT_EQ(readKey(), 'a') << c.script;
    // The host is destroyed at the end of this pass, so it is unset first.
    pc::setHost(nullptr);
  }
}

TEST_F(LentPollsTest, KeysStillWaitingAreSeenAfterEachRead) {
  pc::HeadlessHost host(pc::machine(), scriptOf("wait 3us\nkey a\nkey up\nkey b\nwait 1s\nkey x\n"), "test", ".");
  pc::setHost(&host);
  host.start();
  while (!keyPending()) {
  }
  // The up key is read as two codes, 0 and then 0x48, and keyPending must stay true between them.
  for (int code : {int('a'), 0, 0x48, int('b')}) {
    EXPECT_TRUE(keyPending());
    EXPECT_EQ(readKey(), code);
  }
  for (int poll = 0; poll < 1000; ++poll) ASSERT_FALSE(keyPending());
}

TEST_F(LentPollsTest, AStickMovesAtThePollAtItsTime) {
  pc::HeadlessHost host(pc::machine(), scriptOf("wait 10us\nstick A 0.5 0.5\nwait 1s\nkey x\n"), "test", ".");
  pc::setHost(&host);
  host.start();
  // These ten polls are made at 0 to 9 us; the next one, at 10 us, is the first that may move the
  // stick.
  for (int poll = 0; poll < 10; ++poll) keyPending();
  EXPECT_FALSE(pc::machine().gamePort.attached(pc::Stick::A));
  keyPending();
  EXPECT_TRUE(pc::machine().gamePort.attached(pc::Stick::A));
}

TEST_F(LentPollsTest, ANewHostStartsWithNoPollsLent) {
  pc::HeadlessHost host(pc::machine(), scriptOf("wait 1s\nkey x\n"), "test", ".");
  pc::setHost(&host);
  host.start();
  keyPending();
  EXPECT_GT(pc::lentPolls, 0);
  pc::setHost(nullptr);
  // Polls left over from the old host would otherwise be answered without asking the next one.
  EXPECT_EQ(pc::lentPolls, 0);
}

}  // namespace
