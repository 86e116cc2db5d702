// The window host on a real X display (Xvfb): figure's drawing as the window shows it,
// pixel for pixel against the scripted run's snapshot scaled by the window's rule; a
// key typed into the window ends it; and closing the window as a window manager does
// ends the run at once, leaving no process behind.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <thread>

#include "tests/hosts/live/ChildProcess.hpp"
#include "tests/hosts/live/WindowFixture.hpp"
#include "tests/hosts/live/XClient.hpp"
#include "tests/support/GifReading.hpp"
#include "tests/support/ProcessTable.hpp"
#include "tests/support/ScriptRun.hpp"
#include "tests/support/Waiting.hpp"

namespace hosttest {
namespace {

using Clock = std::chrono::steady_clock;

using WindowTest = WindowFixture;

TEST_F(WindowTest, ShowsTheFigureScaledAndEndsOnAKeyInTheWindow) {
  auto headless = pctest::runDemo("figure", "wait 1ms\nsnap figure\nkey x\n");
  ASSERT_EQ(headless.exitStatus, 0) << headless.standardError;
  pctest::Snapshot shot = headless.snapshot("figure");
  ASSERT_EQ(shot.imageWidth, 320);
  ASSERT_EQ(shot.imageHeight, 200);
  WindowPicture expected = scaledPicture(shot);

  startDemo("figure");
  auto window = waitForWindow("figure");
  ASSERT_TRUE(window.has_value()) << "no window titled figure; " << demoErrors("figure");

  // The window shows the figure once the host has presented its first frame.
  EXPECT_EQ(comesToShow(*window, expected), "");

  x_->pressKeys(*window, {"space"});
  std::optional<int> status = demo_->waitForExit(20s);
  ASSERT_TRUE(status.has_value()) << "figure still runs after a key in its window";
  EXPECT_EQ(*status, 0) << demoErrors("figure");
  EXPECT_EQ(demoErrors("figure"), "");
}

TEST_F(WindowTest, ClosingTheWindowEndsTheRunAtOnceWithNothingLeftBehind) {
  // Processes that the demo leaves behind are handed to this one, to be counted.
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  startDemo("figure");
  auto window = waitForWindow("figure");
  ASSERT_TRUE(window.has_value()) << "no window titled figure; " << demoErrors("figure");

  Clock::time_point closedAt = Clock::now();
  x_->requestClose(*window);
  std::optional<int> status = demo_->waitForExit(20s);
  auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - closedAt);
  ASSERT_TRUE(status.has_value()) << "figure still runs 20 s after its window was closed";
  std::cout << "figure ended " << took.count() << " ms after its window was closed\n";
  EXPECT_EQ(*status, 0) << demoErrors("figure");
  EXPECT_LT(took, 5s);
  EXPECT_FALSE(x_->findWindow("figure").has_value());

  std::vector<pid_t> leftBehind = pctest::childrenOf(getpid());
  std::erase(leftBehind, display_->pid());
  EXPECT_TRUE(leftBehind.empty()) << leftBehind.size() << " processes left behind";
  prctl(PR_SET_CHILD_SUBREAPER, 0);
}

// Ctrl+F4 quits as closing the window does.
TEST_F(WindowTest, CtrlF4QuitsTheWindowWithStatusZero) {
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  startDemo("figure");
  auto window = waitForWindow("figure");
  ASSERT_TRUE(window.has_value()) << "no window titled figure; " << demoErrors("figure");
  x_->pressKeys(*window, {"Control_L", "F4"});
  std::optional<int> status = demo_->waitForExit(20s);
  ASSERT_TRUE(status.has_value()) << "figure still runs after Ctrl+F4";
  EXPECT_EQ(*status, 0);
  EXPECT_EQ(demoErrors("figure"), "");
  EXPECT_FALSE(x_->findWindow("figure").has_value());
  std::vector<pid_t> leftBehind = pctest::childrenOf(getpid());
  std::erase(leftBehind, display_->pid());
  EXPECT_TRUE(leftBehind.empty()) << leftBehind.size() << " processes left behind";
  prctl(PR_SET_CHILD_SUBREAPER, 0);
}

const std::vector<std::string> recordingHotkey = {"Control_L", "Shift_L", "F5"};

TEST_F(WindowTest, CtrlShiftF5StartsAndStopsARecordingOfTheWindowsScreen) {
  auto headless = pctest::runDemo("figure", "wait 1ms\nsnap figure\nkey x\n");
  ASSERT_EQ(headless.exitStatus, 0) << headless.standardError;
  pctest::Snapshot shot = headless.snapshot("figure");

  startDemo("figure");
  auto window = waitForWindow("figure");
  ASSERT_TRUE(window.has_value()) << "no window titled figure; " << demoErrors("figure");
  x_->pressKeys(*window, recordingHotkey);
  ASSERT_TRUE(pctest::eventually([&] { return x_->findWindow("figure - recording figure-1.gif").has_value(); }))
      << "the title does not say that it records; " << demoErrors("figure");
  x_->pressKeys(*window, recordingHotkey);
  ASSERT_TRUE(pctest::eventually([&] { return x_->findWindow("figure").has_value(); }))
      << "the title still says that it records; " << demoErrors("figure");
  // Ctrl+F5 without Shift is the screenshot.
  x_->pressKeys(*window, {"Control_L", "F5"});
  ASSERT_TRUE(pctest::eventually([&] { return std::filesystem::exists(folder_ / "figure-2.png"); }))
      << demoErrors("figure");
  x_->pressKeys(*window, {"space"});
  std::optional<int> status = demo_->waitForExit(20s);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 0);
  EXPECT_EQ(demoErrors("figure"),
            "figure: recording figure-1.gif (Ctrl+Shift+F5 stops it)\nfigure: recording saved as figure-1.gif\n"
            "figure: screenshot saved as figure-2.png\n");

  pctest::Gif gif = pctest::readGif(folder_ / "figure-1.gif");
  ASSERT_EQ(gif.error, "");
  EXPECT_EQ(gif.width, 640);
  EXPECT_EQ(gif.height, 480);
  // The figure as the scripted run draws it. How long the GIF lasts is the wall time
  // between the two presses, which a test does not fix; the recorder's timing is checked
  // on the virtual clock (tests/hosts/headless/RecordingRunTest.cpp).
  ASSERT_FALSE(gif.frames.empty());
  std::vector<uint32_t> expected(size_t(640) * 480);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      expected[size_t(y) * 640 + x] = shot.image[size_t(y * 200 / 480) * 320 + x / 2];
    }
  }
  EXPECT_EQ(gif.frames.back().canvas, expected);
}

struct RecordingEnding {
  const char* name;
  int signalNumber;
};

void PrintTo(const RecordingEnding& ending, std::ostream* out) { *out << ending.name; }

class RecordingSignalTest : public WindowTest, public ::testing::WithParamInterface<RecordingEnding> {};

TEST_P(RecordingSignalTest, ARecordingThatASignalEndsIsFinishedAndTheProcessEndsByTheSignal) {
  // A numbered name that a screenshot has taken is skipped.
  std::ofstream(folder_ / "figure-1.png") << "taken";
  startDemo("figure");
  auto window = waitForWindow("figure");
  ASSERT_TRUE(window.has_value()) << "no window titled figure; " << demoErrors("figure");
  x_->pressKeys(*window, recordingHotkey);
  ASSERT_TRUE(pctest::eventually([&] { return x_->findWindow("figure - recording figure-2.gif").has_value(); }))
      << demoErrors("figure");
  demo_->sendSignal(GetParam().signalNumber);
  std::optional<int> status = demo_->waitForExit(20s);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 128 + GetParam().signalNumber);
  pctest::Gif gif = pctest::readGif(folder_ / "figure-2.gif");
  ASSERT_EQ(gif.error, "");
  EXPECT_FALSE(gif.frames.empty());
}

TEST_F(WindowTest, PauseHoldsThePictureUntilPressedAgainAndCtrlF1ShowsTheHotkeys) {
  startDemo("ball");
  auto window = waitForWindow("ball");
  ASSERT_TRUE(window.has_value()) << "no window titled ball; " << demoErrors("ball");
  // Once the window shows the ball, the demo waits for the key that starts it (a key
  // typed before that is flushed).
  ASSERT_TRUE(pctest::eventually([&] {
    std::optional<WindowPicture> picture = x_->picture(*window);
    return picture && std::any_of(picture->pixels.begin(), picture->pixels.end(),
                                  [](uint32_t pixel) { return (pixel & 0xFFFFFF) != 0; });
  })) << demoErrors("ball");
  x_->pressKeys(*window, {"space"});  // the ball starts
  auto moves = [&] {
    std::optional<WindowPicture> first = x_->picture(*window);
    return pctest::eventually([&] {
      std::optional<WindowPicture> now = x_->picture(*window);
      return first && now && now->pixels != first->pixels;
    });
  };
  ASSERT_TRUE(moves()) << "the ball does not move; " << demoErrors("ball");

  x_->pressKeys(*window, {"Pause"});
  ASSERT_TRUE(pctest::eventually([&] { return x_->findWindow("ball - paused (Pause goes on)").has_value(); }))
      << demoErrors("ball");
  // Still: once the on-screen display says it is paused, the picture of the pause is
  // the picture of the next forty looks, each a read of the whole window (the ball
  // moves between any two frames while it runs).
  std::optional<WindowPicture> paused;
  ASSERT_TRUE(pctest::eventually([&] {
    paused = x_->picture(*window);
    return paused && showsOsdText(*paused, osdLeft, osdFirstStatusTop, "paused (Pause or Ctrl+F2 goes on)");
  })) << "no status line; "
      << demoErrors("ball");
  for (int look = 0; look < 40; ++look) {
    std::optional<WindowPicture> now = x_->picture(*window);
    ASSERT_TRUE(now.has_value());
    ASSERT_EQ(now->pixels, paused->pixels) << "look " << look;
  }
  x_->pressKeys(*window, {"Alt_L", "Pause"});
  ASSERT_TRUE(pctest::eventually([&] { return x_->findWindow("ball").has_value(); })) << demoErrors("ball");
  EXPECT_TRUE(moves()) << "the ball does not go on; " << demoErrors("ball");

  x_->pressKeys(*window, {"Control_L", "F1"});
  ASSERT_TRUE(pctest::eventually([&] {
    return x_
        ->findWindow(
            "ball - Ctrl+F5 screenshot, Ctrl+Shift+F5 GIF, Ctrl+F6 save the run, Pause (or Ctrl+F2) pause, Ctrl+F7/F8 "
            "slower/faster, Ctrl+F9 step (Shift: to the next call), Ctrl+F3 inspector, Alt+Enter full screen, Ctrl+F4 "
            "quit, Ctrl+F1 help")
        .has_value();
  })) << demoErrors("ball");
  x_->pressKeys(*window, {"space"});
  std::optional<int> status = demo_->waitForExit(20s);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 0);
  EXPECT_EQ(demoErrors("ball"),
            "ball: paused (Pause or Ctrl+F2 goes on)\nball: running again\nball: Ctrl+F5 screenshot, Ctrl+Shift+F5 "
            "GIF, Ctrl+F6 save the run, Pause (or Ctrl+F2) pause, Ctrl+F7/F8 slower/faster, Ctrl+F9 step (Shift: to "
            "the next call), Ctrl+F3 inspector, Alt+Enter full screen, Ctrl+F4 quit, Ctrl+F1 help\n");
}

// Every ending signal that the process can catch, as the recording's host defers them.
INSTANTIATE_TEST_SUITE_P(Signals, RecordingSignalTest,
                         ::testing::Values(RecordingEnding{"Sigterm", SIGTERM}, RecordingEnding{"Sigusr1", SIGUSR1},
                                           RecordingEnding{"Sigalrm", SIGALRM}, RecordingEnding{"Sigxcpu", SIGXCPU},
                                           RecordingEnding{"Sigpipe", SIGPIPE}, RecordingEnding{"Sigrtmin", SIGRTMIN}),
                         [](const auto& info) { return std::string(info.param.name); });

// The display lost under a running demo: the X server gone, or the demo's client killed
// as xkill does. The run ends with a line of its own and the status of a lost display,
// not with Xlib's exit(1).
struct DisplayLoss {
  const char* name;
  bool serverGone;  // otherwise the client is killed
  bool recording;   // a recording runs, to be finished first
};

void PrintTo(const DisplayLoss& loss, std::ostream* out) { *out << loss.name; }

class LostDisplayTest : public WindowTest, public ::testing::WithParamInterface<DisplayLoss> {};

TEST_P(LostDisplayTest, EndsWithItsOwnMessageAndStatus) {
  startDemo("figure");
  auto window = waitForWindow("figure");
  ASSERT_TRUE(window.has_value()) << "no window titled figure; " << demoErrors("figure");
  std::string started;
  if (GetParam().recording) {
    x_->pressKeys(*window, recordingHotkey);
    ASSERT_TRUE(pctest::eventually([&] { return x_->findWindow("figure - recording figure-1.gif").has_value(); }))
        << demoErrors("figure");
    started = "figure: recording figure-1.gif (Ctrl+Shift+F5 stops it)\n";
  }
  if (GetParam().serverGone) {
    x_.reset();
    display_.reset();
  } else {
    x_->killClient(*window);
  }
  std::optional<int> status = demo_->waitForExit(20s);
  ASSERT_TRUE(status.has_value()) << "figure still runs without its display";
  EXPECT_EQ(*status, 3) << demoErrors("figure");
  if (!GetParam().recording) {
    EXPECT_EQ(demoErrors("figure"), "figure: lost the connection to the display\n");
    return;
  }
  EXPECT_EQ(demoErrors("figure"),
            started + "figure: lost the connection to the display\nfigure: recording saved as figure-1.gif\n");
  pctest::Gif gif = pctest::readGif(folder_ / "figure-1.gif");
  ASSERT_EQ(gif.error, "");
  EXPECT_EQ(gif.width, 640);
  EXPECT_GE(gif.frames.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Ways, LostDisplayTest,
                         ::testing::Values(DisplayLoss{"ServerGone", true, false},
                                           DisplayLoss{"ClientKilled", false, false},
                                           DisplayLoss{"ServerGoneWhileRecording", true, true},
                                           DisplayLoss{"ClientKilledWhileRecording", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowTest, AWindowDestroyedByAnotherClientEndsTheRunLikeClosingIt) {
  startDemo("figure");
  auto window = waitForWindow("figure");
  ASSERT_TRUE(window.has_value()) << "no window titled figure; " << demoErrors("figure");
  x_->destroyWindow(*window);
  std::optional<int> status = demo_->waitForExit(20s);
  ASSERT_TRUE(status.has_value()) << "figure still runs after its window was destroyed";
  EXPECT_EQ(*status, 0) << demoErrors("figure");
  EXPECT_EQ(demoErrors("figure"), "");
}

// A click whose press and release arrive together (a touchpad's tap) reaches the demo:
// joysketch ends on button 2, the mouse's right button.
TEST_F(WindowTest, AQuickClickReachesTheGamePort) {
  startDemo("joysketch");
  auto window = waitForWindow("joysketch");
  ASSERT_TRUE(window.has_value()) << "no window titled joysketch; " << demoErrors("joysketch");
  // Once joysketch's loop runs: it has plotted the stick's pixel, and the window shows it.
  ASSERT_TRUE(pctest::eventually([&] {
    std::optional<WindowPicture> picture = x_->picture(*window);
    return picture && std::any_of(picture->pixels.begin(), picture->pixels.end(),
                                  [](uint32_t pixel) { return (pixel & 0xFFFFFF) != 0; });
  })) << "joysketch's window shows nothing; "
      << demoErrors("joysketch");
  x_->click(*window, 3, windowWidth / 2, windowHeight / 2);
  std::optional<int> status = demo_->waitForExit(10s);
  ASSERT_TRUE(status.has_value()) << "joysketch still runs after a quick right click";
  EXPECT_EQ(*status, 0) << demoErrors("joysketch");
}

// With PCSIM_SCALE=integer the 320x200 picture in the 960x720 window is 960x600, each
// pixel 3 by 3, centred on black (the 4:3 shape would want 3.6 down).
TEST_F(WindowTest, IntegerScaleDrawsEachPixelTheSameWholeSizeOnBlack) {
  auto headless = pctest::runDemo("figure", "wait 1ms\nsnap figure\nkey x\n");
  ASSERT_EQ(headless.exitStatus, 0) << headless.standardError;
  pctest::Snapshot shot = headless.snapshot("figure");
  WindowPicture expected;
  expected.width = windowWidth;
  expected.height = windowHeight;
  expected.pixels.assign(size_t(windowWidth) * windowHeight, 0);
  for (int y = 60; y < 660; ++y) {
    for (int x = 0; x < windowWidth; ++x)
      expected.pixels[size_t(y) * windowWidth + x] = shot.image[size_t((y - 60) / 3) * 320 + x / 3];
  }

  startDemo("figure", {{"PCSIM_SCALE", "integer"}});
  auto window = waitForWindow("figure");
  ASSERT_TRUE(window.has_value()) << "no window titled figure; " << demoErrors("figure");
  EXPECT_EQ(comesToShow(*window, expected), "");

  // figure never reads the stick: the pointer is hidden over the picture, shown over
  // the bars.
  x_->movePointer(*window, 480, 360);
  EXPECT_TRUE(pctest::eventually([&] { return x_->pointerVisible() == false; })) << "shown over the picture";
  x_->movePointer(*window, 480, 30);
  EXPECT_TRUE(pctest::eventually([&] { return x_->pointerVisible() == true; })) << "hidden over the bar";
  x_->movePointer(*window, 480, 361);
  EXPECT_TRUE(pctest::eventually([&] { return x_->pointerVisible() == false; })) << "shown over the picture again";

  x_->pressKeys(*window, {"space"});
  std::optional<int> status = demo_->waitForExit(20s);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 0) << demoErrors("figure");
  EXPECT_EQ(demoErrors("figure"), "");
}

// joysketch draws with the mouse as its stick: the pointer stays over the picture.
TEST_F(WindowTest, ThePointerShowsOverThePictureWhereTheDemoReadsTheStick) {
  startDemo("joysketch");
  auto window = waitForWindow("joysketch");
  ASSERT_TRUE(window.has_value()) << "no window titled joysketch; " << demoErrors("joysketch");
  x_->movePointer(*window, 480, 360);
  ASSERT_TRUE(pctest::eventually([&] {
    std::optional<WindowPicture> picture = x_->picture(*window);
    return picture && (picture->at(480, 360) & 0xFFFFFF) != 0;
  })) << "joysketch does not draw where the pointer is; "
      << demoErrors("joysketch");
  x_->movePointer(*window, 500, 380);
  // Shown now, and for the next twenty looks.
  ASSERT_TRUE(pctest::eventually([&] { return x_->pointerVisible() == true; }));
  for (int look = 0; look < 20; ++look) ASSERT_EQ(x_->pointerVisible(), true) << "look " << look;
  x_->pressKeys(*window, {"space"});
  std::optional<int> status = demo_->waitForExit(10s);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 0) << demoErrors("joysketch");
}

// The pointer leaving the window keeps the stick where it was last on the picture:
// joysketch draws no dot at the edge where the pointer went out.
TEST_F(WindowTest, APointerLeavingTheWindowKeepsTheStickWhereItWasLastInside) {
  startDemo("joysketch");
  auto window = waitForWindow("joysketch");
  ASSERT_TRUE(window.has_value()) << "no window titled joysketch; " << demoErrors("joysketch");
  auto shows = [&](int x, int y) {
    return pctest::eventually([&] {
      std::optional<WindowPicture> picture = x_->picture(*window);
      return picture && (picture->at(x, y) & 0xFFFFFF) != 0;
    });
  };
  x_->movePointer(*window, 480, 360);
  ASSERT_TRUE(shows(480, 360)) << demoErrors("joysketch");
  // Out to the right of the window (960 wide on a 1280 display): for the next forty
  // looks, each a read of the whole window while joysketch plots the stick a thousand
  // times a second, no dot shows at the edge.
  x_->movePointer(*window, 1200, 360);
  for (int look = 0; look < 40; ++look) {
    std::optional<WindowPicture> picture = x_->picture(*window);
    ASSERT_TRUE(picture.has_value());
    for (int y = 0; y < windowHeight; ++y) {
      for (int x = windowWidth - 6; x < windowWidth; ++x) {
        ASSERT_EQ(picture->at(x, y) & 0xFFFFFF, 0u) << "a dot at the edge, (" << x << ", " << y << ")";
      }
    }
  }
  x_->pressKeys(*window, {"space"});
  std::optional<int> status = demo_->waitForExit(10s);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 0) << demoErrors("joysketch");
}

}  // namespace
}  // namespace hosttest
