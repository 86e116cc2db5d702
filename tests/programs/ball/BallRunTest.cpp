// ball and clipball run end to end from scripts. The random background is never seeded,
// so it is drawn again here from the same sequence, and the whole video window of every
// snapshot is compared with that background plus the ball where the program's turning
// points put it. clipball is ball with its sprite clipped at the screen's edges: its
// runs are the same tests, here beside ball's, and those of its edges.
//
// Timing in the headless host: the first key comes at 1 ms, while waitKey polls. The
// flushKeys after it reads that key, and the loop's first keyPending is at 1004 us.
// Each step then costs one keyPending (1 us) and delayMs(10), so step n starts at
// 1004 + (n - 1) * 10001 us, and a snapshot taken 5 ms into a step shows the screen
// after n steps.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "machine/Machine.hpp"
#include "platform/Random.hpp"
#include "tests/support/BallImage.hpp"
#include "tests/support/ScriptRun.hpp"

namespace {

struct Program {
  const char* name;
  int yLow;  // stepY turns when y < yLow or y > yHigh
  int yHigh;
  bool clipped;
};

void PrintTo(const Program& program, std::ostream* out) { *out << program.name; }

const Program ball{"ball", 5, 185, false};
const Program clipball{"clipball", -10, 200, true};

struct Position {
  int x;
  int y;
  friend bool operator==(const Position&, const Position&) = default;
};

void PrintTo(const Position& p, std::ostream* out) { *out << "(" << p.x << ", " << p.y << ")"; }

Position positionAfter(const Program& program, long steps) {
  int x = 100, y = 100, stepX = 1, stepY = -1;
  for (long i = 0; i < steps; ++i) {
    if (x < -10 || x > 320) stepX = -stepX;
    if (y < program.yLow || y > program.yHigh) stepY = -stepY;
    x += stepX;
    y += stepY;
  }
  return {x, y};
}

std::vector<uint8_t> background() {
  pc::resetMachine();
  std::vector<uint8_t> window(65536, 0);
  for (int i = 0; i < 150; ++i) {
    int row = randomNumber() % 200;
    int column = randomNumber() % 320;
    window[size_t(row) * 320 + column] = uint8_t(randomNumber());
  }
  return window;
}

// The background with the ball's nonzero pixels on it: wrapping through the 16-bit
// offsets of the window for ball, cut off at the screen edges for clipball.
std::vector<uint8_t> screenWithBall(const Program& program, const std::vector<uint8_t>& under, Position at) {
  std::vector<uint8_t> window = under;
  for (int r = 0; r < 10; ++r) {
    for (int c = 0; c < 10; ++c) {
      int x = at.x + c, y = at.y + r;
      if (ballImage[r][c] == 0) continue;
      if (program.clipped) {
        if (x >= 0 && x < 320 && y >= 0 && y < 200) window[size_t(y) * 320 + x] = ballImage[r][c];
      } else {
        window[uint16_t(y * 320 + x)] = ballImage[r][c];
      }
    }
  }
  return window;
}

std::string firstDifference(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected) {
  for (size_t i = 0; i < expected.size(); ++i) {
    if (actual[i] != expected[i]) {
      return "offset " + std::to_string(i) + " (" + std::to_string(i % 320) + "," + std::to_string(i / 320) +
             "): " + std::to_string(actual[i]) + " instead of " + std::to_string(expected[i]);
    }
  }
  return "same";
}

constexpr long firstKeyUs = 1000;
long snapshotUs(long steps) { return 6004 + (steps - 1) * 10001; }
std::string stepName(long steps) { return "step" + std::to_string(steps); }

// A snapshot while the ball waits for its first key, one after each of the given
// numbers of steps (ascending), and a key with the last one that ends the program.
std::string scriptFor(const std::vector<long>& steps) {
  std::string script = "wait 500us\nsnap waiting\nwait 500us\nkey a\n";
  long now = firstKeyUs;
  for (long n : steps) {
    script += "wait " + std::to_string(snapshotUs(n) - now) + "us\nsnap " + stepName(n) + "\n";
    now = snapshotUs(n);
  }
  return script + "key x\n";
}

class BallRun : public testing::TestWithParam<Program> {};

INSTANTIATE_TEST_SUITE_P(BothPrograms, BallRun, testing::Values(ball, clipball),
                         [](const testing::TestParamInfo<Program>& info) { return std::string(info.param.name); });

TEST_P(BallRun, WaitsForAKeyThenStepsOnePixelRightAndUpAndEndsInTextModeAfterAKey) {
  const Program& program = GetParam();
  pctest::ScriptRun run = pctest::runDemo(program.name, scriptFor({1, 2}));
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  EXPECT_EQ(run.standardError, "");
  std::vector<uint8_t> under = background();

  pctest::Snapshot waiting = run.snapshot("waiting");
  EXPECT_EQ(waiting.number("mode"), 0x13);
  EXPECT_EQ(firstDifference(waiting.vram, screenWithBall(program, under, {100, 100})), "same");

  ASSERT_EQ(positionAfter(program, 1), (Position{101, 99}));
  pctest::Snapshot one = run.snapshot(stepName(1));
  EXPECT_EQ(firstDifference(one.vram, screenWithBall(program, under, {101, 99})), "same");
  EXPECT_EQ(one.pixel(104, 99), 14);
  EXPECT_EQ(one.pixel(101, 99), under[99 * 320 + 101]);
  EXPECT_EQ(firstDifference(run.snapshot(stepName(2)).vram, screenWithBall(program, under, {102, 98})), "same");

  pctest::Snapshot exit = run.snapshot("exit");
  EXPECT_EQ(exit.number("mode"), 0x03);
  EXPECT_EQ(exit.number("exitStatus"), 0);
}

TEST_P(BallRun, ScreenIsTheBackgroundWithTheBallWhereTheTurningPointsPutIt) {
  const Program& program = GetParam();
  // Turns and edges of both programs: ball turns at y = 4 (step 97); clipball crosses
  // the top edge around step 105, the right edge around 215, turns at x = 321 (step
  // 221), crosses the bottom edge around 317, turns at y = 201 (323) and crosses the
  // left edge around 547 before turning at x = -11 (553).
  const std::vector<long> steps = {96, 97, 105, 111, 112, 215, 221, 222, 317, 323, 330, 547, 553, 560, 700};
  pctest::ScriptRun run = pctest::runDemo(program.name, scriptFor(steps));
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  std::vector<uint8_t> under = background();

  for (long n : steps) {
    Position at = positionAfter(program, n);
    SCOPED_TRACE(stepName(n) + " at (" + std::to_string(at.x) + ", " + std::to_string(at.y) + ")");
    EXPECT_EQ(firstDifference(run.snapshot(stepName(n)).vram, screenWithBall(program, under, at)), "same");
  }
}

TEST_P(BallRun, TheTransparentSpotShowsTheBackground) {
  const Program& program = GetParam();
  std::vector<uint8_t> under = background();
  // The first step at which a background pixel lies under one of the spot's zeros.
  const Position spot[] = {{3, 2}, {4, 2}, {2, 3}, {3, 3}, {2, 4}};
  long found = 0;
  Position seen{};
  for (long n = 1; n <= 5000 && found == 0; ++n) {
    Position at = positionAfter(program, n);
    for (Position s : spot) {
      int x = at.x + s.x, y = at.y + s.y;
      if (x >= 0 && x < 320 && y >= 0 && y < 200 && under[size_t(y) * 320 + x] != 0) {
        found = n;
        seen = {x, y};
      }
    }
  }
  ASSERT_NE(found, 0) << "no background pixel passes under the spot";

  pctest::ScriptRun run = pctest::runDemo(program.name, scriptFor({found}));
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  pctest::Snapshot snapshot = run.snapshot(stepName(found));
  EXPECT_EQ(snapshot.pixel(seen.x, seen.y), under[size_t(seen.y) * 320 + seen.x]) << stepName(found);
  EXPECT_EQ(firstDifference(snapshot.vram, screenWithBall(program, under, positionAfter(program, found))), "same");
}

TEST_P(BallRun, AKeyTypedBeforeStartIsDiscardedAndTheBallStillWaits) {
  const Program& program = GetParam();
  pctest::ScriptRun run = pctest::runDemo(program.name, "key q\nwait 5ms\nsnap still\nkey a\nwait 20ms\nkey x\n");
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  std::vector<uint8_t> under = background();
  EXPECT_EQ(firstDifference(run.snapshot("still").vram, screenWithBall(program, under, {100, 100})), "same");
}

struct Shortage {
  const char* name;
  const char* setup;
};

class BallRunWithoutMemory : public testing::TestWithParam<std::tuple<Program, Shortage>> {};

INSTANTIATE_TEST_SUITE_P(BothPrograms, BallRunWithoutMemory,
                         testing::Combine(testing::Values(ball, clipball),
                                          testing::Values(Shortage{"NoBackgroundBuffer", "farheap 50"},
                                                          Shortage{"NoFrameTable", "nearheap 3"})),
                         [](const testing::TestParamInfo<std::tuple<Program, Shortage>>& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// The one-frame table is one far pointer: 4 bytes of the PC's near heap, whatever the
// host stores for it.
TEST_P(BallRun, AFrameTableOfFourBytesIsEnough) {
  const Program& program = GetParam();
  pctest::ScriptRun run = pctest::runDemo(program.name, "nearheap 4\nwait 1ms\nkey a\nwait 50ms\nkey x\n");
  EXPECT_EQ(run.exitStatus, 0) << run.standardError;
}

TEST_P(BallRunWithoutMemory, EndsWithStatusOneBeforeTouchingTheScreen) {
  const auto& [program, shortage] = GetParam();
  pctest::ScriptRun run = pctest::runDemo(program.name, std::string(shortage.setup) + "\nwait 1ms\nkey a\n");
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(run.standardError, "");
  pctest::Snapshot exit = run.snapshot("exit");
  EXPECT_EQ(exit.number("mode"), 0x03);
  EXPECT_EQ(exit.number("exitStatus"), 1);
  EXPECT_EQ(firstDifference(exit.vram, std::vector<uint8_t>(65536, 0)), "same");
}

TEST(BallWrap, AtX315TheFiveRightColumnsShowAtTheLeftOneRowLower) {
  const long steps = 215;
  ASSERT_EQ(positionAfter(ball, steps), (Position{315, 123}));
  pctest::ScriptRun run = pctest::runDemo("ball", scriptFor({steps}));
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  std::vector<uint8_t> under = background();
  pctest::Snapshot snapshot = run.snapshot(stepName(steps));
  for (int r = 0; r < 10; ++r) {
    for (int c = 0; c < 10; ++c) {
      int x = c < 5 ? 315 + c : c - 5;
      int y = c < 5 ? 123 + r : 124 + r;
      uint8_t expected = ballImage[r][c] != 0 ? ballImage[r][c] : under[size_t(y) * 320 + x];
      EXPECT_EQ(snapshot.pixel(x, y), expected) << "image column " << c << ", row " << r;
    }
  }
}

TEST(ClipballEdges, OnlyTheOnScreenPartShowsAndTheBackgroundIsWholeOnceTheBallIsOutOfSight) {
  struct Moment {
    long steps;
    Position at;
    bool outOfSight;
  };
  const Moment moments[] = {
      {105, {205, -5}, false},  {111, {211, -11}, true}, {215, {315, 93}, false}, {221, {321, 99}, true},
      {317, {225, 195}, false}, {323, {219, 201}, true}, {547, {-5, 1}, false},   {553, {-11, 7}, true},
  };
  std::vector<long> steps;
  for (const Moment& m : moments) steps.push_back(m.steps);
  pctest::ScriptRun run = pctest::runDemo("clipball", scriptFor(steps));
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  std::vector<uint8_t> under = background();

  for (const Moment& m : moments) {
    SCOPED_TRACE(stepName(m.steps));
    ASSERT_EQ(positionAfter(clipball, m.steps), m.at);
    pctest::Snapshot snapshot = run.snapshot(stepName(m.steps));
    if (m.outOfSight) {
      EXPECT_EQ(firstDifference(snapshot.vram, under), "same");
    } else {
      EXPECT_EQ(firstDifference(snapshot.vram, screenWithBall(clipball, under, m.at)), "same");
      EXPECT_NE(firstDifference(snapshot.vram, under), "same");
    }
  }
}

}  // namespace
