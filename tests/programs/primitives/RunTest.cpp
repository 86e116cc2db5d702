// primdirect and primitives run end to end from scripts. Their random numbers are never
// seeded, so the picture of every phase can be drawn again here, in a machine of this
// process, from the same sequence, and compared byte for byte with the snapshot.
// primdirect's runs are here beside those of primitives, as in DrawingTest.cpp.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "machine/Machine.hpp"
#include "platform/Random.hpp"
#include "programs/primdirect/DirectDrawing.hpp"
#include "programs/primitives/PrimitiveDrawing.hpp"
#include "tests/support/ScriptRun.hpp"

namespace {

void directPixel() {
  int y = randomNumber() % 200;
  int x = randomNumber() % 320;
  int colour = randomNumber() % 256;
  pc::machine().vga.videoWindow[y * 320 + x] = uint8_t(colour);
}

void primitivesPixel() {
  int colour = randomNumber() % 256;
  int y = randomNumber() % 200;
  int x = randomNumber() % 320;
  pc::machine().vga.videoWindow[y * 320 + x] = uint8_t(colour);
}

struct Program {
  const char* name;
  void (*drawRandomPixel)();
  void (*drawLine)(int16_t, int16_t, int16_t, int16_t, int16_t);
  void (*drawCircle)(int16_t, int16_t, int16_t, int16_t);
};

void PrintTo(const Program& program, std::ostream* out) { *out << program.name; }

const Program programs[] = {
    {"primdirect", directPixel, primdirect::drawLine, primdirect::drawCircle},
    {"primitives", primitivesPixel, primitives::drawLine, primitives::drawCircle},
};

// The pictures that a program draws, drawn again phase by phase.
class Replay {
 public:
  explicit Replay(const Program& program) : program_(program) { pc::resetMachine(); }

  void pixels(long count) {
    for (long i = 0; i < count; ++i) program_.drawRandomPixel();
  }
  void lines(long count) {
    for (long i = 0; i < count; ++i) {
      int16_t colour = randomNumber() % 256;
      int16_t y2 = randomNumber() % 200;
      int16_t x2 = randomNumber() % 320;
      int16_t y1 = randomNumber() % 200;
      int16_t x1 = randomNumber() % 320;
      program_.drawLine(x1, y1, x2, y2, colour);
    }
  }
  void circles(long count) {
    for (long i = 0; i < count; ++i) {
      int16_t colour = randomNumber() % 256;
      int16_t radius = randomNumber() % 100;
      int16_t cy = randomNumber() % 200;
      int16_t cx = randomNumber() % 320;
      program_.drawCircle(cx, cy, radius, colour);
    }
  }
  void clear() { std::fill_n(pc::machine().vga.videoWindow.begin(), 64000, uint8_t(0)); }
  void draw(int phase, long count) {
    if (phase == 0) pixels(count);
    if (phase == 1) lines(count);
    if (phase == 2) circles(count);
  }
  std::vector<uint8_t> window() const {
    const auto& window = pc::machine().vga.videoWindow;
    return {window.begin(), window.end()};
  }

 private:
  const Program& program_;
};

// In the headless host a keyPending or readKey is made at the clock's time and moves it
// on by 1 us, and a timed command runs in the call made at its time. A phase starts
// with a flushKeys whose first call is at flushUs; it reads each pending code with a
// keyPending and a readKey and ends with one more keyPending. Then the phase's loop
// calls keyPending once before each figure, so a snapshot at atUs shows this many:
long figuresBefore(long flushUs, int codesDrained, long atUs) { return atUs - (flushUs + 2 * codesDrained + 1); }

std::string describeFirstDifference(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected) {
  for (size_t i = 0; i < expected.size(); ++i) {
    if (actual[i] != expected[i]) {
      return "first difference at offset " + std::to_string(i) + " (" + std::to_string(i % 320) + "," +
             std::to_string(i / 320) + "): " + std::to_string(actual[i]) + " instead of " + std::to_string(expected[i]);
    }
  }
  return "same";
}

struct Typing {
  const char* name;
  std::vector<std::string> beforeStart;
  std::vector<std::string> keysOfPhase[3];
  int codesOfPhase[3];  // codes that the flushKeys after each phase drains
  int codesBeforeStart;
};

void PrintTo(const Typing& typing, std::ostream* out) { *out << typing.name; }

const Typing typings[] = {
    {"OneKeyPerPhase", {}, {{"a"}, {"b"}, {"c"}}, {1, 1, 1}, 0},
    {"TwoKeysEndOnePhase", {}, {{"a", "b"}, {"c"}, {"d"}}, {2, 1, 1}, 0},
    {"KeysOfTwoCodes", {}, {{"f1"}, {"up"}, {"esc"}}, {2, 2, 1}, 0},
    {"KeyTypedBeforeStart", {"x"}, {{"a"}, {"b"}, {"c"}}, {1, 1, 1}, 1},
};

const char* phaseNames[3] = {"pixels", "lines", "circles"};
constexpr long phaseUs = 1000;

std::string scriptOf(const Typing& typing) {
  std::string script;
  for (const std::string& key : typing.beforeStart) script += "key " + key + "\n";
  for (int phase = 0; phase < 3; ++phase) {
    script += "wait 1ms\nsnap " + std::string(phaseNames[phase]) + "\n";
    for (const std::string& key : typing.keysOfPhase[phase]) script += "key " + key + "\n";
  }
  return script;
}

class PrimitivesDemoRun : public testing::TestWithParam<std::tuple<Program, Typing>> {};

INSTANTIATE_TEST_SUITE_P(BothPrograms, PrimitivesDemoRun,
                         testing::Combine(testing::ValuesIn(programs), testing::ValuesIn(typings)),
                         [](const testing::TestParamInfo<std::tuple<Program, Typing>>& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

TEST_P(PrimitivesDemoRun, EachKeyEndsOnePhaseAndEachPhaseStartsOnABlackScreen) {
  const auto& [program, typing] = GetParam();
  pctest::ScriptRun run = pctest::runDemo(program.name, scriptOf(typing));
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;

  Replay replay(program);
  long flushUs = 0;
  int codesDrained = typing.codesBeforeStart;
  for (int phase = 0; phase < 3; ++phase) {
    SCOPED_TRACE(phaseNames[phase]);
    long snapUs = (phase + 1) * phaseUs;
    pctest::Snapshot snapshot = run.snapshot(phaseNames[phase]);
    ASSERT_EQ(snapshot.number("clockUs"), snapUs);
    EXPECT_EQ(snapshot.number("mode"), 0x13);

    if (phase > 0) replay.clear();
    replay.draw(phase, figuresBefore(flushUs, codesDrained, snapUs));
    EXPECT_EQ(describeFirstDifference(snapshot.vram, replay.window()), "same");
    EXPECT_TRUE(std::all_of(snapshot.vram.begin() + 64000, snapshot.vram.end(), [](uint8_t b) { return b == 0; }))
        << "bytes beyond the screen were written";
    EXPECT_GT(snapshot.litPixels().size(), 500u);

    // The key of this phase comes with the snapshot, so the phase draws no more; the
    // loop's call that finds it is at snapUs.
    flushUs = snapUs + 1;
    codesDrained = typing.codesOfPhase[phase];
  }

  pctest::Snapshot exit = run.snapshot("exit");
  EXPECT_EQ(exit.number("mode"), 0x03);
  EXPECT_EQ(exit.number("exitStatus"), 0);
  EXPECT_GT(exit.number("clockUs"), flushUs);
}

TEST(PrimitivesRun, BothProgramsDrawTheSameLinesAndCircles) {
  const std::string script = "wait 1ms\nkey a\nwait 1ms\nsnap lines\nkey b\nwait 1ms\nsnap circles\nkey c\n";
  pctest::ScriptRun direct = pctest::runDemo("primdirect", script);
  pctest::ScriptRun throughVideo = pctest::runDemo("primitives", script);
  // Both draw the same number of random values in the pixel phase, so the sequences
  // meet again at the line phase.
  for (const char* name : {"lines", "circles"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(describeFirstDifference(direct.snapshot(name).vram, throughVideo.snapshot(name).vram), "same");
  }
}

}  // namespace
