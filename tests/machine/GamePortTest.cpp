#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "machine/Machine.hpp"
#include "platform/Hardware.hpp"
#include "tests/support/FreshMachine.hpp"

namespace {

using pc::Stick;

class GamePortTest : public pctest::FreshMachineTest {
 protected:
  pc::GamePort& port() { return pc::machine().gamePort; }

  // Reads the port until the bit of the axis drops, at most `limit` reads; the number
  // of reads that saw it set.
  int readsWithBitSet(int axis, int limit) {
    int count = 0;
    while (count < limit && (inPort(0x201) & (1 << axis))) ++count;
    return count;
  }
};

TEST_F(GamePortTest, OneShotScale) {
  struct Case {
    double position;
    uint16_t reads;
  } cases[] = {{0.0, 1}, {0.0004, 1}, {0.25, 250}, {0.5, 500}, {1.0, 1000}, {-3.0, 1}, {7.0, 1000}};
  for (const Case& c : cases) EXPECT_EQ(pc::oneShotReads(c.position), c.reads) << c.position;
}

TEST_F(GamePortTest, AnAttachedAxisReadsOneForItsCountAfterAWrite) {
  port().attach(Stick::A, 0.25, 0.75);
  outPort(0x201, 0);
  uint8_t first = inPort(0x201);
  EXPECT_EQ(first & 0x0F, 0x0F);  // B is not attached: its bits never drop
  outPort(0x201, 0);
  EXPECT_EQ(readsWithBitSet(0, 5000), 250);
  outPort(0x201, 0);
  EXPECT_EQ(readsWithBitSet(1, 5000), 750);
}

TEST_F(GamePortTest, WithoutAStickTheBitNeverDrops) {
  outPort(0x201, 0);
  EXPECT_EQ(readsWithBitSet(2, 100000), 100000);
}

TEST_F(GamePortTest, NothingFiredReadsAxisBitsClear) {
  port().attach(Stick::A, 0.5, 0.5);
  EXPECT_EQ(inPort(0x201), 0xF0);
}

TEST_F(GamePortTest, ButtonsReadZeroWhileHeld) {
  port().setButton(0, true);  // A1
  port().setButton(3, true);  // B2
  EXPECT_EQ(inPort(0x201) & 0xF0, 0x60);
  port().setButton(0, false);
  EXPECT_EQ(inPort(0x201) & 0xF0, 0x70);
}

TEST_F(GamePortTest, BiosPositionsOnTheScreenScale) {
  port().attach(Stick::B, 0.0, 1.0);
  Registers r;
  r.setAh(0x84);
  r.dx = 1;
  callInterrupt(0x15, r);
  EXPECT_EQ(r.ax, 0);  // A not attached
  EXPECT_EQ(r.bx, 0);
  EXPECT_EQ(r.cx, 1);
  EXPECT_EQ(r.dx, 199);
  port().attach(Stick::A, 0.5, 0.5);
  r = Registers{};
  r.setAh(0x84);
  r.dx = 1;
  callInterrupt(0x15, r);
  EXPECT_EQ(r.ax, 160);
  EXPECT_EQ(r.bx, 100);
}

// What the host tells a demo that reads the stick by: a write to 201h and a BIOS
// position query count, reads of the port and of the BIOS's buttons do not.
TEST_F(GamePortTest, PositionQueriesCountFiringsAndBiosPositionReads) {
  EXPECT_EQ(port().positionQueries(), 0u);
  inPort(0x201);
  Registers buttons;
  buttons.setAh(0x84);
  buttons.dx = 0;
  callInterrupt(0x15, buttons);
  EXPECT_EQ(port().positionQueries(), 0u);
  outPort(0x201, 0);
  EXPECT_EQ(port().positionQueries(), 1u);
  Registers positions;
  positions.setAh(0x84);
  positions.dx = 1;
  callInterrupt(0x15, positions);
  EXPECT_EQ(port().positionQueries(), 2u);
}

TEST_F(GamePortTest, BiosButtonsInBitsFourToSeven) {
  port().setButton(1, true);  // A2
  Registers r;
  r.setAh(0x84);
  r.dx = 0;
  callInterrupt(0x15, r);
  EXPECT_EQ(r.al(), 0xD0);
  EXPECT_FALSE(r.carry);
}

// A press shorter than the host's look at the device (press and release between two
// reads) stays in the port, and in the BIOS's answer, until one read has seen it. Each
// step: p/r press or release button N, '.' a port read, 'b' a BIOS read (INT 15h,
// AH=84h, DX=0); the expected buttons held as each read saw them ("1" A1, "14" A1 and
// B2, "-" none).
TEST_F(GamePortTest, APressIsHeldUntilAReadHasSeenIt) {
  struct Case {
    const char* steps;
    std::vector<std::string> seen;
  } cases[] = {
      {"p1 r1 . .", {"1", "-"}},                  // a click between two reads: seen once
      {"p1 r1 b .", {"1", "-"}},                  // the BIOS's read sees it too
      {"p1 . r1 .", {"1", "-"}},                  // seen before the release: let go at once
      {"p1 r1 p1 . .", {"1", "1"}},               // pressed again: still held
      {"p1 r1 p4 r4 . .", {"14", "-"}},           // two quick clicks of two buttons
      {"p2 . . r2 .", {"2", "2", "-"}},           // a long press is as long as it is
      {"r3 . p3 r3 p3 r3 . .", {"-", "3", "-"}},  // two clicks before a read: one press
  };
  for (const Case& c : cases) {
    pc::resetMachine();
    std::vector<std::string> seen;
    std::istringstream steps(c.steps);
    for (std::string step; steps >> step;) {
      if (step == "." || step == "b") {
        uint8_t bits;
        if (step == ".") {
          bits = inPort(0x201);
        } else {
          Registers r;
          r.setAh(0x84);
          r.dx = 0;
          callInterrupt(0x15, r);
          bits = r.al();
        }
        std::string held;
        for (int button = 0; button < 4; ++button) {
          if ((bits & (0x10 << button)) == 0) held += char('1' + button);
        }
        seen.push_back(held.empty() ? "-" : held);
      } else {
        port().setButton(step[1] - '1', step[0] == 'p');
      }
    }
    EXPECT_EQ(seen, c.seen) << c.steps;
  }
}

// The same after the port is fired: a timing loop's first read sees the press.
TEST_F(GamePortTest, APressHeldBackSurvivesAFiring) {
  port().setButton(0, true);
  port().setButton(0, false);
  outPort(0x201, 0);
  EXPECT_EQ(inPort(0x201) & 0x10, 0);
  EXPECT_EQ(inPort(0x201) & 0x10, 0x10);
}

}  // namespace
