// clipball for an hour of virtual time (360000 steps of 10 ms), which takes seconds
// headless. A snapshot every minute must show exactly the random background with the
// ball on it at one place: every pixel that the ball has crossed, at the edges too, is
// restored. The process's peak memory after an hour is that after a minute.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "machine/Machine.hpp"
#include "platform/Random.hpp"
#include "tests/robustness/ChildRun.hpp"
#include "tests/support/BallImage.hpp"
#include "tests/support/ScriptRun.hpp"

namespace {

namespace fs = std::filesystem;

constexpr int minutes = 60;

// The 150 pixels that clipball scatters, drawn again from the same unseeded sequence.
std::vector<uint8_t> background() {
  pc::resetMachine();
  std::vector<uint8_t> window(pc::videoWindowBytes, 0);
  for (int i = 0; i < 150; ++i) {
    int row = randomNumber() % 200;
    int column = randomNumber() % 320;
    window[size_t(row) * 320 + column] = uint8_t(randomNumber());
  }
  return window;
}

// The screen with the ball's nonzero pixels on it at (x, y), cut at the screen edges.
std::vector<uint8_t> withBall(std::vector<uint8_t> screen, int x, int y) {
  for (int row = 0; row < 10; ++row) {
    for (int column = 0; column < 10; ++column) {
      int screenX = x + column;
      int screenY = y + row;
      uint8_t pixel = ballImage[row][column];
      if (pixel != 0 && screenX >= 0 && screenX < 320 && screenY >= 0 && screenY < 200) {
        screen[size_t(screenY) * 320 + screenX] = pixel;
      }
    }
  }
  return screen;
}

struct BallPlace {
  int x;
  int y;
  bool partlyOffScreen;
};

// Where the ball must be for the video window to be exactly the background with the
// ball on it; none if no place explains it.
std::optional<BallPlace> ballPlace(const std::vector<uint8_t>& vram, const std::vector<uint8_t>& under) {
  int left = 320, right = -1, top = 200, bottom = -1;
  for (int offset = 0; offset < pc::screenBytes; ++offset) {
    if (vram[offset] == under[offset]) continue;
    left = std::min(left, offset % 320);
    right = std::max(right, offset % 320);
    top = std::min(top, offset / 320);
    bottom = std::max(bottom, offset / 320);
  }
  if (right < 0) return vram == under ? std::optional<BallPlace>(BallPlace{-20, -20, true}) : std::nullopt;
  for (int y = bottom - 9; y <= top; ++y) {
    for (int x = right - 9; x <= left; ++x) {
      if (withBall(under, x, y) == vram) return BallPlace{x, y, x < 0 || x > 310 || y < 0 || y > 190};
    }
  }
  return std::nullopt;
}

std::string minuteName(int minute) { return "minute" + std::to_string(minute); }

// The first key starts the ball, a snapshot every minute, a key after the last.
std::string soakScript(int runMinutes, bool snapshots) {
  std::string script = "wait 1ms\nsnap start\nkey space\n";
  for (int minute = 1; minute <= runMinutes; ++minute) {
    script += "wait 60s\n";
    if (snapshots) script += "snap " + minuteName(minute) + "\n";
  }
  return script + "key space\n";
}

TEST(ClipballSoak, AfterAnHourTheBackgroundIsWholeWhereverTheBallHasBeen) {
  pctest::ScriptRun run = pctest::runDemo("clipball", soakScript(minutes, true));
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  std::vector<uint8_t> under = background();
  EXPECT_EQ(run.snapshot("start").vram, withBall(under, 100, 100));

  int partlyOffScreen = 0;
  std::vector<std::pair<int, int>> places;
  for (int minute = 1; minute <= minutes; ++minute) {
    pctest::Snapshot snapshot = run.snapshot(minuteName(minute));
    ASSERT_EQ(snapshot.number("mode"), 0x13);
    EXPECT_GE(snapshot.number("clockUs"), minute * 60'000'000ll);
    std::optional<BallPlace> place = ballPlace(snapshot.vram, under);
    ASSERT_TRUE(place.has_value()) << "after minute " << minute
                                   << " the screen is not the background with the ball on it";
    partlyOffScreen += place->partlyOffScreen;
    places.emplace_back(place->x, place->y);
  }
  EXPECT_GT(partlyOffScreen, 0) << "no snapshot caught the ball at an edge";
  std::sort(places.begin(), places.end());
  EXPECT_GT(std::unique(places.begin(), places.end()) - places.begin(), minutes / 2) << "the ball hardly moved";

  pctest::Snapshot exit = run.snapshot("exit");
  EXPECT_EQ(exit.number("mode"), 0x03);
  EXPECT_EQ(exit.number("exitStatus"), 0);
}

long peakMemoryKb(int runMinutes) {
  fs::path folder = pctest::freshFolder();
  fs::path script = folder / "soak.script";
  std::ofstream(script) << soakScript(runMinutes, false);
  fs::path report = folder / "peak.txt";
  // Through the launcher: the peak of a child of this process would count this
  // process's own memory, shared with it until it starts the demo.
  robustness::ChildRunResult run =
      robustness::runChild({{PEAK_MEMORY_RUN, report.string(), pctest::demoPath("clipball").string()},
                            {{"PCSIM_SCRIPT", script.string()}, {"PCSIM_OUT", folder.string()}},
                            folder});
  EXPECT_EQ(run.exitStatus, 0) << run.standardError;
  long peakKb = 0;
  EXPECT_TRUE(std::ifstream(report) >> peakKb) << "no peak reported";
  fs::remove_all(folder);
  return peakKb;
}

TEST(ClipballSoak, PeakMemoryAfterAnHourIsThatAfterAMinute) {
  long minuteKb = peakMemoryKb(1);
  long hourKb = peakMemoryKb(minutes);
  // A leak of 4 bytes a step would be 1.4 MB over the hour.
  EXPECT_LE(hourKb, minuteKb + 1024) << "a minute: " << minuteKb << " KB, an hour: " << hourKb << " KB";
}

}  // namespace
