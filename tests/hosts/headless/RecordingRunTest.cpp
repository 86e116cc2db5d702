// Scripted recordings end to end, read back with giflib: ball's frames equal to the
// snapshots taken at the same virtual times, palette's frames with DAC entry 7 of each
// step, a recording that an ending signal interrupts still whole, one that SIGKILL ends
// leaving nothing, a name in the way told at the start, and bad record lines.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/hosts/common/NonRegularFiles.hpp"
#include "tests/hosts/live/ChildProcess.hpp"
#include "tests/support/GifReading.hpp"
#include "tests/support/ScriptRun.hpp"
#include "tests/support/Waiting.hpp"

namespace {

using pctest::runDemo;

uint8_t widened(uint8_t component) { return uint8_t(component << 2 | component >> 4); }

TEST(RecordingRun, BallFramesEqualTheSnapshotsAtTheirTimesAndLastTheRunsTime) {
  // Started at 0 with the screen changing every 10 ms, frames start every 20 ms and
  // each holds the screen of its start, as a snapshot then shows it.
  constexpr int snaps = 12;
  std::string script = "record ball\nwait 1ms\nkey a\nwait 19ms\n";
  for (int k = 1; k <= snaps; ++k) script += "snap s" + std::to_string(k) + "\nwait 20ms\n";
  script += "wait 5ms\nstop\nkey x\n";  // at 12 x 20 + 25 ms
  auto run = runDemo("ball", script);
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  pctest::Gif gif = pctest::readGif(run.folder / "ball.gif");
  ASSERT_EQ(gif.error, "");
  EXPECT_EQ(gif.width, 320);
  EXPECT_EQ(gif.height, 200);
  // The frame at 260 ms lasts 5 ms and is merged into the one before.
  ASSERT_EQ(gif.frames.size(), size_t(snaps + 1));
  EXPECT_EQ(gif.totalCs(), 2 * snaps + 3);
  for (int k = 1; k <= snaps; ++k) {
    auto shot = run.snapshot("s" + std::to_string(k));
    // Taken at the first poll or delay at or after its time, before the ball's next step.
    EXPECT_GE(shot.number("clockUs"), 20'000 * k);
    EXPECT_LT(shot.number("clockUs"), 20'000 * k + 10'000);
    EXPECT_EQ(gif.frameAt(2 * k).canvas, shot.image) << "frame " << k;
    EXPECT_EQ(gif.frames[k].delayCs, k < snaps ? 2 : 3) << "frame " << k;
  }
  // The ball moves between the frames, over a background that stays.
  EXPECT_NE(gif.frames[1].canvas, gif.frames[2].canvas);
  EXPECT_LT(gif.frames[2].width * gif.frames[2].height, 20 * 20);
}

TEST(RecordingRun, ATimeBetweenFramesSpacesThemAndEachHoldsTheScreenOfItsStart) {
  // The ball changes the screen every 10 ms; frames at most every 100 ms.
  std::string script = "record ball 100ms\nwait 1ms\nkey a\nwait 99ms\n";
  for (int k = 1; k <= 4; ++k) script += "snap s" + std::to_string(k) + "\nwait 100ms\n";
  script += "stop\nkey x\n";  // at 500 ms
  auto run = runDemo("ball", script);
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  pctest::Gif gif = pctest::readGif(run.folder / "ball.gif");
  ASSERT_EQ(gif.error, "");
  ASSERT_EQ(gif.frames.size(), 5u);
  for (const auto& frame : gif.frames) EXPECT_EQ(frame.delayCs, 10);
  for (int k = 1; k <= 4; ++k) {
    EXPECT_EQ(gif.frames[k].canvas, run.snapshot("s" + std::to_string(k)).image) << "frame " << k;
  }
}

TEST(RecordingRun, PaletteFramesCarryDacEntry7OfEachStep) {
  auto run = runDemo("palette",
                     "record palette\nwait 1ms\nkey a\nwait 49ms\nsnap c1\nwait 100ms\nsnap c2\nwait 100ms\n"
                     "snap c3\nwait 100ms\nsnap c4\nwait 80ms\nsnap c5\nwait 20ms\nstop\nkey x\n");
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  pctest::Gif gif = pctest::readGif(run.folder / "palette.gif");
  ASSERT_EQ(gif.error, "");
  // Text mode at 0, the texts and colour 1 from 20 ms, colours 2 to 5 from about 101,
  // 201, 301 and 401 ms; `stop` runs at the first chance after 450 ms, as the demo
  // polls before its sixth colour at about 501 ms.
  ASSERT_EQ(gif.frames.size(), 6u);
  EXPECT_EQ(gif.totalCs(), 50);
  std::vector<int> delays;
  for (const auto& frame : gif.frames) delays.push_back(frame.delayCs);
  EXPECT_EQ(delays, (std::vector<int>{2, 8, 10, 10, 10, 10}));
  for (int k = 1; k <= 5; ++k) {
    auto shot = run.snapshot("c" + std::to_string(k));
    const pctest::GifFrame& frame = gif.frames[k];
    EXPECT_EQ(frame.canvas, shot.image) << "frame " << k;
    // Each step's colour (entry 7) joins the global table.
    std::vector<uint8_t> entry7;
    for (int component = 0; component < 3; ++component) entry7.push_back(widened(shot.dac[21 + component]));
    EXPECT_NE(std::search(gif.globalColours.begin(), gif.globalColours.end(), entry7.begin(), entry7.end()),
              gif.globalColours.end())
        << "frame " << k;
    EXPECT_FALSE(frame.localTable) << "frame " << k;
  }
}

TEST(RecordingRun, RecordsAtTheGivenSizeAndTextModeAsTheTextScreen) {
  auto run = runDemo("ball", "wait 1ms\nrecord big 640x480\nwait 30ms\nstop\nkey a\nwait 50ms\nkey x\n");
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  pctest::Gif big = pctest::readGif(run.folder / "big.gif");
  ASSERT_EQ(big.error, "");
  EXPECT_EQ(big.width, 640);
  EXPECT_EQ(big.height, 480);
  EXPECT_EQ(big.totalCs(), 3);

  // A recording still open when the demo ends is finished then.
  auto text = runDemo("portbits", "record text 640x200\nwait 100ms\nsnap t\nwait 50ms\nkey x\n");
  ASSERT_EQ(text.exitStatus, 0) << text.standardError;
  pctest::Gif gif = pctest::readGif(text.folder / "text.gif");
  ASSERT_EQ(gif.error, "");
  auto shot = text.snapshot("t");
  ASSERT_EQ(shot.imageWidth, 640);
  EXPECT_EQ(gif.frameAt(10).canvas, shot.image);
}

// A run of ball that records for hours of virtual time, in a folder of its own.
class LongRecording {
 public:
  LongRecording() : folder_(pctest::freshFolder()) {
    std::ofstream(folder_ / "long.script") << "record long\nwait 1ms\nkey a\nwait 72000s\nkey x\n";
    hosttest::ProcessOptions options;
    options.arguments = {pctest::demoPath("ball").string()};
    options.setVariables = {{"PCSIM_SCRIPT", (folder_ / "long.script").string()}, {"PCSIM_OUT", folder_.string()}};
    options.errorFile = folder_ / "errors";
    demo_ = std::make_unique<hosttest::ChildProcess>(options);
  }
  ~LongRecording() {
    demo_.reset();
    if (!testing::Test::HasFailure()) std::filesystem::remove_all(folder_);
  }

  hosttest::ChildProcess& demo() { return *demo_; }
  const std::filesystem::path& folder() const { return folder_; }
  // Once the recording's file is being written, a good part of a second later: the
  // demo has a file open in the folder and has written a few hundred kilobytes.
  bool writingTheRecording() {
    std::string fds = "/proc/" + std::to_string(demo_->pid()) + "/fd";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(fds, error)) {
      std::filesystem::path target = std::filesystem::read_symlink(entry.path(), error);
      if (!error && target.parent_path() == folder_ && writtenBytes() > 50'000) return true;
    }
    return false;
  }
  // The names in the folder other than the script and the demo's errors.
  std::vector<std::string> leftFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
      std::string name = entry.path().filename().string();
      if (name != "long.script" && name != "errors") names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  long long writtenBytes() const {
    std::ifstream io("/proc/" + std::to_string(demo_->pid()) + "/io");
    for (std::string name; io >> name;) {
      long long value = 0;
      if (!(io >> value)) break;
      if (name == "wchar:") return value;
    }
    return -1;
  }

  std::filesystem::path folder_;
  std::unique_ptr<hosttest::ChildProcess> demo_;
};

struct EndingSignal {
  const char* name;
  int signalNumber;
};

void PrintTo(const EndingSignal& ending, std::ostream* out) { *out << ending.name; }

class InterruptedRecording : public testing::TestWithParam<EndingSignal> {};

// Every signal whose default action ends the process and that it can catch.
INSTANTIATE_TEST_SUITE_P(Signals, InterruptedRecording,
                         testing::Values(EndingSignal{"Sigterm", SIGTERM}, EndingSignal{"Sigint", SIGINT},
                                         EndingSignal{"Sighup", SIGHUP}, EndingSignal{"Sigquit", SIGQUIT},
                                         EndingSignal{"Sigusr1", SIGUSR1}, EndingSignal{"Sigusr2", SIGUSR2},
                                         EndingSignal{"Sigalrm", SIGALRM}, EndingSignal{"Sigxcpu", SIGXCPU},
                                         EndingSignal{"Sigxfsz", SIGXFSZ}, EndingSignal{"Sigpipe", SIGPIPE},
                                         EndingSignal{"Sigvtalrm", SIGVTALRM}, EndingSignal{"Sigprof", SIGPROF},
                                         EndingSignal{"Sigio", SIGIO}, EndingSignal{"Sigpwr", SIGPWR},
                                         EndingSignal{"Sigstkflt", SIGSTKFLT}, EndingSignal{"Sigsegv", SIGSEGV},
                                         EndingSignal{"Sigbus", SIGBUS}, EndingSignal{"Sigrtmin", SIGRTMIN},
                                         EndingSignal{"Sigrtmax", SIGRTMAX}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(InterruptedRecording, IsStillWholeAndTheSignalEndsTheRun) {
  LongRecording run;
  ASSERT_TRUE(run.demo().started());
  ASSERT_TRUE(pctest::eventually([&] { return run.writingTheRecording(); }));
  run.demo().sendSignal(GetParam().signalNumber);
  auto status = run.demo().waitForExit(std::chrono::seconds(20));
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 128 + GetParam().signalNumber) << hosttest::readWholeFile(run.folder() / "errors");
  pctest::Gif gif = pctest::readGif(run.folder() / "long.gif");
  ASSERT_EQ(gif.error, "");
  EXPECT_GT(gif.frames.size(), 10u);
  // No temporary file, and no exit snapshot of a run that did not end by itself.
  EXPECT_EQ(run.leftFiles(), std::vector<std::string>{"long.gif"});
}

TEST(RecordingRun, ARecordingThatSigkillEndsLeavesNothingBehind) {
  LongRecording run;
  ASSERT_TRUE(run.demo().started());
  ASSERT_TRUE(pctest::eventually([&] { return run.writingTheRecording(); }));
  run.demo().sendSignal(SIGKILL);
  auto status = run.demo().waitForExit(std::chrono::seconds(20));
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 128 + SIGKILL);
  EXPECT_EQ(run.leftFiles(), std::vector<std::string>{});
}

// A name that the recording cannot take stops the run when the recording starts, not
// after the whole run was recorded.
TEST(RecordingRun, ARecordingWhoseNameIsTakenStopsTheRunAtItsStart) {
  struct Case {
    const char* name;
    bool socket;  // else a folder
    const char* reason;
  } cases[] = {{"Socket", true, "is a socket"}, {"Folder", false, "is a folder"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::path folder = pctest::freshFolder();
    std::filesystem::path out = folder / "out";
    std::filesystem::create_directories(out);
    if (c.socket) {
      ASSERT_TRUE(pctest::makeSocket(out / "clip.gif"));
    } else {
      std::filesystem::create_directory(out / "clip.gif");
    }
    std::ofstream(folder / "clip.script") << "wait 10ms\nrecord clip\nwait 5s\nkey a\nwait 5s\nkey x\n";
    auto run = pctest::runDemoWith("ball", (folder / "clip.script").string(), out.string());
    EXPECT_EQ(run.exitStatus, 2) << run.standardError;
    EXPECT_EQ(run.standardError, (folder / "clip.script").string() + ": cannot write " + (out / "clip.gif").string() +
                                     ": " + c.reason + "\n");
    ASSERT_TRUE(run.hasSnapshot("exit"));
    EXPECT_EQ(run.snapshot("exit").number("clockUs"), 10'000);
    if (!testing::Test::HasFailure()) std::filesystem::remove_all(folder);
  }
}

TEST(RecordingRun, BadRecordLinesStopTheRunWithTheFileAndLine) {
  struct Case {
    const char* script;
    const char* error;
  } cases[] = {
      {"wait 1ms\nrecord ../up\n", ":2: bad recording name '../up'"},
      {"record a 640x\n", ":1: bad recording size '640x'"},
      {"record a\nwait 1ms\nrecord b\n", ":3: a recording is running already ('stop' it first)"},
      {"key a\nstop\n", ":2: 'stop' with nothing recording"},
  };
  for (const Case& c : cases) {
    std::filesystem::path folder = pctest::freshFolder();
    std::filesystem::path script = folder / "bad.script";
    std::ofstream(script) << c.script;
    auto run = pctest::runDemoWith("ball", script.string(), (folder / "out").string());
    EXPECT_EQ(run.exitStatus, 2) << c.script;
    EXPECT_EQ(run.standardError.rfind(script.string() + c.error, 0), 0u) << c.script << run.standardError;
    EXPECT_FALSE(std::filesystem::exists(folder / "out" / "exit.json"));
    std::filesystem::remove_all(folder);
  }
}

}  // namespace
