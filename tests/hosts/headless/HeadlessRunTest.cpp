// The scripted headless runs end to end: the figure demo, and a probe program that
// reports what each setup and timed command did.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>

#include "tests/support/ScriptRun.hpp"

namespace {

using pctest::Point;
using pctest::runDemo;

// Puts points in the order of Point's own operator<, so figureLine's result can be compared as a
// whole vector, whatever order its loops pushed them in.
std::vector<Point> sorted(std::vector<Point> points) {
  std::sort(points.begin(), points.end());
  return points;
}

// Expected pixels for colours 1 (81 points) and 4 (61 + 41 points); another colour gives an empty
// vector. The colour 2 line is checked in the test itself.
std::vector<Point> figureLine(int colour) {
  std::vector<Point> points;
  switch (colour) {
    case 1:
      for (int y = 20; y <= 100; ++y) points.push_back({20, y});
      break;
    case 4:
      for (int x = 90; x <= 150; ++x) points.push_back({x, 20});
      // Integer division keeps two columns on each row: x = 110 and 111 give y = 60, 112 gives 61,
      // and 150 gives 80.
      for (int x = 110; x <= 150; ++x) points.push_back({x, 60 + (x - 110) / 2});
      break;
  }
  return sorted(points);
}

TEST(FigureRun, DrawsExactlyTheFourLinesInTheDefaultPalette) {
  auto run = runDemo("figure", "wait 1ms\nsnap figure\nkey x\n");
  EXPECT_EQ(run.exitStatus, 0) << run.standardError;
  auto shot = run.snapshot("figure");
  EXPECT_EQ(shot.number("mode"), 0x13);
  EXPECT_EQ(shot.pixelsOfColour(1), figureLine(1));
  EXPECT_EQ(shot.pixelsOfColour(4), figureLine(4));

  // The colour 2 line covers 61 columns but about 80 rows. It has one pixel per column, so some
  // rows are skipped.
  std::vector<Point> green = shot.pixelsOfColour(2);
  ASSERT_EQ(green.size(), 61u);
  for (int x = 20; x <= 80; ++x) {
    EXPECT_EQ(std::count_if(green.begin(), green.end(), [x](Point p) { return p.x == x; }), 1) << x;
  }
  // These follow a climb of 4/3 rows per column, rounded down: 140, 138.67, 137.33, 136 and 134.67
  // give 140, 138, 137, 136 and 134.
  std::vector<Point> start = {{20, 140}, {21, 138}, {22, 137}, {23, 136}, {24, 134}};
  for (Point p : start) EXPECT_EQ(shot.pixel(p.x, p.y), 2) << p.x << "," << p.y;
  EXPECT_EQ(shot.pixel(80, 59), 2);  // one row above the endpoint (80, 60)
  EXPECT_EQ(shot.pixel(80, 60), 0);
  // The lines share no pixel, so the total is the plain sum, 244, and a stray lit pixel of another
  // colour fails here.
  EXPECT_EQ(shot.litPixels().size(), 81u + 61u + 61u + 41u);

  // The picture shows the DAC colours widened to 8 bits: blue 42 is 0xAA.
  ASSERT_EQ(shot.imageWidth, 320);
  ASSERT_EQ(shot.imageHeight, 200);
  // The index is y * 320 + x, so this is (20, 20) on the colour 1 line. Blue sits in the low byte:
  // 42 << 2 | 42 >> 4 = 168 + 2 = 170.
  EXPECT_EQ(shot.image[20 * 320 + 20], 0x0000AAu);
  EXPECT_EQ(shot.image[20 * 320 + 90], 0xAA0000u);
  EXPECT_EQ(shot.image[0], 0x000000u);
}

// The 'a' at time 0 must not end the demo: at 2 ms the snapshot still finds graphics mode, and
// only 'b' lets it finish.
TEST(FigureRun, AKeyTypedBeforeStartIsDrainedAndTheEndIsTextMode) {
  auto run = runDemo("figure", "key a\nwait 2ms\nsnap waiting\nkey b\n");
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.snapshot("waiting").number("mode"), 0x13);
  auto exit = run.snapshot("exit");
  EXPECT_EQ(exit.number("mode"), 3);
  EXPECT_EQ(exit.number("exitStatus"), 0);
  EXPECT_GE(exit.number("clockUs"), 2000);
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(exit.textRow(row), std::string(80, ' '));
}

// With no key in the script the demo is stopped from outside, so the exit snapshot still shows
// mode 0x13 rather than text mode.
TEST(FigureRun, AScriptThatRunsOutEndsWith124) {
  auto run = runDemo("figure", "wait 1ms\n");
  EXPECT_EQ(run.exitStatus, 124);
  EXPECT_NE(run.standardError.find("run out"), std::string::npos) << run.standardError;
  auto exit = run.snapshot("exit");
  EXPECT_EQ(exit.number("exitStatus"), 124);
  EXPECT_EQ(exit.number("mode"), 0x13);
  // The 1 ms wait plus 10 s of virtual time.
  EXPECT_GT(exit.number("clockUs"), 10'001'000);
}

// Each command shows up in one field of the probe's report. A near heap of 999 bytes is one too
// small for its 1000-byte block, while a far heap of 1000 just fits. Without VGA the mode stays 3.
TEST(ScriptedRun, SetupCommandsReachTheMachine) {
  auto run = runDemo("probe",
                     "novga\nnearheap 999\nfarheap 1000\nattribute 135\ncursor 5 3\nportfired\n"
                     "stick A 0.5 0.25\nkey q\n");
  EXPECT_EQ(run.exitStatus, 3) << run.standardError;
  auto exit = run.snapshot("exit");
  std::string report = "    probe|near null|far ok|vga 0 3|port 255|bios 160 50 0 0";
  // The cursor starts at column 5 of row 3, counted from 1, hence four blanks first. The probe
  // skips its return to text mode when graphics failed, so the position survives.
  EXPECT_EQ(exit.textRow(3), report + std::string(80 - report.size(), ' '));
  EXPECT_EQ(exit.textRow(4).substr(0, 4), "113 ");
  EXPECT_EQ(exit.number("textAttribute"), 7);  // 135 with the blink bit cleared
  EXPECT_EQ(exit.number("exitStatus"), 3);
}

TEST(ScriptedRun, DefaultsWithoutSetup) {
  auto run = runDemo("probe", "key q\n", {"one", "two"});
  auto exit = run.snapshot("exit");
  // 19 is mode 0x13, and port 240 is 0xF0, the upper four bits set with no button pressed.
  EXPECT_EQ(exit.textRow(1).substr(0, 67), "probe|near ok|far ok|vga 1 19|port 240|bios 0 0 0 0|arg one|arg two");
  EXPECT_EQ(exit.number("cursor"), 5);  // behind the echoed "113 "
  EXPECT_EQ(exit.number("cursorRow"), 2);
  EXPECT_EQ(exit.number("textAttribute"), 7);
  EXPECT_EQ(exit.number("cursorVisible"), 1);
}

TEST(ScriptedRun, KeysArriveInOrderAndReadKeyJumpsTheClockToTheNextKey) {
  auto run = runDemo("probe",
                     "key a\nkey up\nwait 5s\nsnap before\nkey f12\nwait 1ms\nkey d\nwait 500ms\nsnap during\n"
                     "wait 1s\nkey q\n");
  EXPECT_EQ(run.exitStatus, 3);
  // The keys at 0 are read at once; readKey then jumps to 5 s, taking the snapshot on
  // the way; the delay of 1 s after 'd' runs past the snapshot at 5.501 s.
  auto before = run.snapshot("before");
  EXPECT_EQ(before.number("clockUs"), 5'000'000);
  // The up key takes two reads, 0 and then 72, so two keys give three numbers.
  EXPECT_EQ(before.textRow(2).substr(0, 7), "97 0 72");
  auto during = run.snapshot("during");
  // The delay starts when 'd' is read at 5.001 s and runs its full second, so the snapshot due at
  // 5.501 s carries the time of its end.
  EXPECT_EQ(during.number("clockUs"), 6'001'000);
  auto exit = run.snapshot("exit");
  EXPECT_EQ(exit.textRow(2).substr(0, 30), "97 0 72 0 134 100 113         ");
  EXPECT_EQ(exit.number("clockUs"), 6'501'000);
}

// The probe reads 'a' and then waits again. The snapshot at 1 s is still taken before the run
// ends, as no key follows it.
TEST(ScriptedRun, AReadKeyThatWaitsForAKeyThatNeverComesEndsWith124) {
  auto run = runDemo("probe", "key a\nwait 1s\nsnap late\n");
  EXPECT_EQ(run.exitStatus, 124);
  EXPECT_TRUE(run.hasSnapshot("late"));
  EXPECT_NE(run.standardError.find("never come"), std::string::npos) << run.standardError;
  EXPECT_EQ(run.snapshot("exit").number("exitStatus"), 124);
}

TEST(ScriptedRun, ButtonsAndSticksMoveAtTheirTimes) {
  auto run = runDemo("probe", "press A1\npress B2\nstick B 1 0\nkey q\n");
  // A pressed button clears its bit in the port: A1 takes 16 and B2 takes 128 from 240, leaving
  // 96. Stick B fills the last two BIOS values.
  EXPECT_EQ(run.snapshot("exit").textRow(1).substr(0, 52), "probe|near ok|far ok|vga 1 19|port 96|bios 0 0 319 1");
}

TEST(ScriptedRun, ABadScriptStopsBeforeTheDemoStarts) {
  std::filesystem::path folder = pctest::freshFolder();
  std::filesystem::path script = folder / "bad.script";
  std::ofstream(script) << "key a\n\nwait 3 ms\n";
  auto run = pctest::runDemoWith("figure", script.string(), (folder / "out").string());
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_EQ(run.standardError, script.string() + ":3: 'wait' takes 1 argument, not 2\n");
  EXPECT_FALSE(std::filesystem::exists(folder / "out" / "exit.json"));
}

TEST(ScriptedRun, AMissingScriptFileIsAClearError) {
  std::filesystem::path folder = pctest::freshFolder();
  auto run = pctest::runDemoWith("figure", (folder / "none.script").string(), folder.string());
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_NE(run.standardError.find("none.script: cannot read the script"), std::string::npos) << run.standardError;
  EXPECT_FALSE(std::filesystem::exists(folder / "exit.json"));
}

TEST(ScriptedRun, AnOutputFolderThatCannotBeWrittenStopsBeforeTheDemoStarts) {
  // A path below a plain file: no folder can be made there, even by root.
  std::filesystem::path folder = pctest::freshFolder();
  // The script is valid, so only the output folder can stop this run.
  std::filesystem::path script = folder / "ok.script";
  std::ofstream(script) << "key a\n";
  std::ofstream(folder / "file") << "not a folder";
  auto run = pctest::runDemoWith("figure", script.string(), (folder / "file" / "out").string());
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_NE(run.standardError.find("cannot be written"), std::string::npos) << run.standardError;
}

TEST(ScriptedRun, AMissingOutputFolderIsMade) {
  std::filesystem::path folder = pctest::freshFolder();
  std::filesystem::path script = folder / "ok.script";
  std::ofstream(script) << "key q\n";
  // Both "new" and "out" are missing, so more than one level has to be made.
  auto run = pctest::runDemoWith("probe", script.string(), (folder / "new" / "out").string());
  EXPECT_EQ(run.exitStatus, 3);
  EXPECT_TRUE(std::filesystem::exists(folder / "new" / "out" / "exit.png"));
}

}  // namespace
