// Which moments of a run become frames: a frame at the start, one at each change but
// never within 20 ms of the last, the screen of its own moment in it, and frames that
// a full encoder refused offered again without losing their time.

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "hosts/recording/ScreenRecorder.hpp"
#include "machine/Machine.hpp"
#include "tests/support/FreshMachine.hpp"

namespace {

// A frame as the sink saw it: its start and the first pixel of its screen.
using Taken = std::pair<uint64_t, int>;

struct FakeSink : pc::FrameSink {
  std::vector<Taken> frames;
  int refusals = 0;  // refuse this many offers first
  bool offer(const pc::ScreenCopy& screen, uint64_t startUs) override {
    if (refusals > 0) {
      --refusals;
      return false;
    }
    frames.push_back({startUs, screen.pixels[0]});
    return true;
  }
};

// At timeUs the demo has drawn pixel (or -1: changed nothing) and the recorder looks.
struct Moment {
  uint64_t timeUs;
  int pixel;
};

struct Case {
  const char* what;
  std::vector<Moment> moments;
  uint64_t endUs;
  std::vector<Taken> frames;
};

class ScreenRecorderTest : public pctest::FreshMachineTestWithParam<Case> {
 protected:
  void SetUp() override {
    FreshMachineTest::SetUp();
    pc::machine().vga.setMode(pc::graphicsMode, false);
  }
  static void draw(int pixel) { pc::machine().vga.videoWindow[0] = uint8_t(pixel); }
};

TEST_P(ScreenRecorderTest, FramesStartAtChangesAtLeast20msApart) {
  const Case& c = GetParam();
  FakeSink sink;
  pc::ScreenRecorder recorder(sink, pc::machine(), 1000);
  for (const Moment& moment : c.moments) {
    if (moment.pixel >= 0) draw(moment.pixel);
    recorder.observe(pc::machine(), moment.timeUs);
  }
  recorder.finish(c.endUs);
  EXPECT_EQ(sink.frames, c.frames) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenRecorderTest,
    ::testing::Values(Case{"an unchanged screen is one frame", {{5000, -1}, {90000, -1}}, 100000, {{1000, 0}}},
                      Case{"changes 20 ms or more apart are frames at their moments",
                           {{21000, 1}, {50000, 2}, {50500, -1}, {75000, 3}},
                           100000,
                           {{1000, 0}, {21000, 1}, {50000, 2}, {75000, 3}}},
                      Case{"sooner changes wait for 20 ms and carry the screen seen by then",
                           {{6000, 1}, {12000, 2}, {25000, 3}, {30000, 4}, {70000, -1}},
                           100000,
                           {{1000, 0}, {21000, 2}, {41000, 4}}},
                      Case{"a change at the very moment a frame is due is in that frame",
                           {{6000, 1}, {21000, 2}},
                           100000,
                           {{1000, 0}, {21000, 2}}},
                      Case{"a screen that changes back in time starts no frame",
                           {{6000, 1}, {12000, 0}, {40000, -1}},
                           100000,
                           {{1000, 0}}},
                      Case{"a change not yet due when the recording ends is left out",
                           {{30000, 1}, {40000, 2}},
                           45000,
                           {{1000, 0}, {30000, 1}}},
                      Case{"a change due by the end is a frame",
                           {{30000, 1}, {40000, 2}},
                           50000,
                           {{1000, 0}, {30000, 1}, {50000, 2}}}),
    [](const ::testing::TestParamInfo<Case>& info) { return "case" + std::to_string(info.index); });

using ScreenRecorderDacTest = pctest::FreshMachineTest;

TEST_F(ScreenRecorderDacTest, ADacChangeAloneIsAFrame) {
  pc::machine().vga.setMode(pc::graphicsMode, false);
  FakeSink sink;
  pc::ScreenRecorder recorder(sink, pc::machine(), 0);
  pc::machine().vga.dac.entry(7).red = 63;
  recorder.observe(pc::machine(), 30000);
  EXPECT_EQ(sink.frames, (std::vector<Taken>{{0, 0}, {30000, 0}}));
}

using ScreenRecorderRefusalTest = pctest::FreshMachineTest;

TEST_F(ScreenRecorderRefusalTest, ARefusedFrameIsOfferedAgainWithItsTimeAndTheLatestScreen) {
  pc::machine().vga.setMode(pc::graphicsMode, false);
  FakeSink sink;
  pc::ScreenRecorder recorder(sink, pc::machine(), 0);
  sink.refusals = 2;
  pc::machine().vga.videoWindow[0] = 1;
  recorder.observe(pc::machine(), 30000);  // refused
  pc::machine().vga.videoWindow[0] = 2;
  recorder.observe(pc::machine(), 31000);  // refused, then taken with the latest screen
  pc::machine().vga.videoWindow[0] = 3;
  recorder.observe(pc::machine(), 40000);  // due 20 ms after the frame's own start
  recorder.observe(pc::machine(), 50000);
  ASSERT_EQ(sink.refusals, 0);
  EXPECT_EQ(sink.frames, (std::vector<Taken>{{0, 0}, {30000, 2}, {50000, 3}}));
}

using ScreenRecorderModeTest = pctest::FreshMachineTest;

TEST_F(ScreenRecorderModeTest, TextModeIsComparedByItsCellsAndAModeSwitchIsAFrame) {
  FakeSink sink;
  pc::ScreenRecorder recorder(sink, pc::machine(), 0);
  pc::machine().vga.videoWindow[0] = 9;  // not shown in text mode
  recorder.observe(pc::machine(), 30000);
  pc::machine().vga.textScreen.cell(79, 24).character = 'x';
  recorder.observe(pc::machine(), 60000);
  pc::machine().vga.setMode(pc::graphicsMode, false);
  recorder.observe(pc::machine(), 90000);
  ASSERT_EQ(sink.frames.size(), 3u);
  EXPECT_EQ(sink.frames[1].first, 60000u);
  EXPECT_EQ(sink.frames[2].first, 90000u);
}

}  // namespace
