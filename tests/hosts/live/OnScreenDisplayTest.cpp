// The on-screen display in the window on a real X display (Xvfb), driven by keys through
// the X server: the help panel (Ctrl+F1), the recording's status line and the messages
// stand over the picture exactly where the display's drawing puts them, and never in
// what the run saves: a screenshot and a GIF taken while they show are the headless
// run's picture. A failed screenshot is told over the picture in the error colour.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "hosts/window/OnScreenDisplay.hpp"
#include "hosts/window/OnScreenDrawing.hpp"
#include "hosts/window/WindowKeys.hpp"
#include "tests/hosts/live/WindowFixture.hpp"
#include "tests/support/GifReading.hpp"
#include "tests/support/ScriptRun.hpp"
#include "tests/support/Waiting.hpp"

namespace hosttest {
namespace {

using OnScreenDisplayTest = WindowFixture;

const std::vector<std::string> recordingHotkey = {"Control_L", "Shift_L", "F5"};

// What the window shows: the picture with the display drawn over it as osd stands.
WindowPicture withDisplay(WindowPicture picture, const pc::OnScreenDisplay& osd) {
  pc::drawOnScreenDisplay(osd, pc::OnScreenDisplay::Clock::now(), {0, 0, picture.width, picture.height},
                          picture.pixels.data(), picture.width * int(sizeof(uint32_t)));
  return picture;
}

class Watch {
 public:
  Watch(XClient& x, unsigned long window, std::filesystem::path folder)
      : x_(x), window_(window), folder_(std::move(folder)) {}
  // Whether the window comes to show expected; if not, what it shows is kept as NAME.ppm.
  std::string comesToShow(const WindowPicture& expected, const std::string& name) {
    std::optional<WindowPicture> shown;
    bool matches = pctest::eventually([&] {
      shown = x_.picture(window_);
      return shown && firstDifference(*shown, expected).empty();
    });
    if (matches) return "";
    if (!shown) return "no picture";
    savePicture(*shown, (folder_ / (name + ".ppm")).string());
    return name + ": " + firstDifference(*shown, expected) + " (kept as " + name + ".ppm)";
  }

 private:
  XClient& x_;
  unsigned long window_;
  std::filesystem::path folder_;
};

TEST_F(OnScreenDisplayTest, HelpStatusAndMessagesStandOverThePictureButNeverInWhatTheRunSaves) {
  auto headless = pctest::runDemo("figure", "wait 1ms\nsnap figure\nkey x\n");
  ASSERT_EQ(headless.exitStatus, 0) << headless.standardError;
  pctest::Snapshot shot = headless.snapshot("figure");
  WindowPicture picture = scaledPicture(shot);

  startDemo("figure");
  auto window = waitForWindow("figure");
  ASSERT_TRUE(window.has_value()) << "no window titled figure; " << demoErrors("figure");
  Watch watch(*x_, *window, folder_);
  ASSERT_EQ(watch.comesToShow(picture, "start"), "") << demoErrors("figure");

  pc::OnScreenDisplay osd;
  osd.setHelp(pc::windowHotkeyHelp("figure"));
  osd.showHelp(true);
  x_->pressKeys(*window, {"Control_L", "F1"});
  ASSERT_EQ(watch.comesToShow(withDisplay(picture, osd), "help"), "") << demoErrors("figure");

  x_->pressKeys(*window, recordingHotkey);
  osd.setStatus(pc::OsdStatus::recording, "recording figure-1.gif (Ctrl+Shift+F5 stops it)");
  ASSERT_EQ(watch.comesToShow(withDisplay(picture, osd), "recording"), "") << demoErrors("figure");

  x_->pressKeys(*window, {"Control_L", "F5"});
  osd.showMessage("screenshot saved as figure-2.png", pc::OsdTone::info, pc::OnScreenDisplay::Clock::now());
  ASSERT_EQ(watch.comesToShow(withDisplay(picture, osd), "screenshot"), "") << demoErrors("figure");

  x_->pressKeys(*window, recordingHotkey);
  osd.setStatus(pc::OsdStatus::recording, "");
  osd.showMessage("recording saved as figure-1.gif", pc::OsdTone::info, pc::OnScreenDisplay::Clock::now());
  ASSERT_EQ(watch.comesToShow(withDisplay(picture, osd), "saved"), "") << demoErrors("figure");

  x_->pressKeys(*window, {"Control_L", "F1"});
  osd.showHelp(false);
  ASSERT_EQ(watch.comesToShow(withDisplay(picture, osd), "no help"), "") << demoErrors("figure");

  x_->pressKeys(*window, {"space"});
  std::optional<int> status = demo_->waitForExit(20s);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 0) << demoErrors("figure");

  // The screenshot is the headless picture at 1600x1200, each pixel 5 by 6.
  pctest::Snapshot screenshot;
  ASSERT_TRUE(pctest::readPng(folder_ / "figure-2.png", screenshot));
  ASSERT_EQ(screenshot.imageWidth, 1600);
  ASSERT_EQ(screenshot.imageHeight, 1200);
  std::vector<uint32_t> expected(size_t(1600) * 1200);
  for (int y = 0; y < 1200; ++y) {
    for (int x = 0; x < 1600; ++x) expected[size_t(y) * 1600 + x] = shot.image[size_t(y / 6) * 320 + x / 5];
  }
  EXPECT_TRUE(screenshot.image == expected) << "the screenshot is not the headless picture";

  // Every frame of the recording is the headless picture at 640x480.
  pctest::Gif gif = pctest::readGif(folder_ / "figure-1.gif");
  ASSERT_EQ(gif.error, "");
  ASSERT_FALSE(gif.frames.empty());
  std::vector<uint32_t> frame(size_t(640) * 480);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) frame[size_t(y) * 640 + x] = shot.image[size_t(y * 200 / 480) * 320 + x / 2];
  }
  for (size_t i = 0; i < gif.frames.size(); ++i) EXPECT_TRUE(gif.frames[i].canvas == frame) << "frame " << i;
}

TEST_F(OnScreenDisplayTest, AFailedScreenshotIsToldOverThePictureInTheErrorColour) {
  auto headless = pctest::runDemo("figure", "wait 1ms\nsnap figure\nkey x\n");
  ASSERT_EQ(headless.exitStatus, 0) << headless.standardError;
  WindowPicture picture = scaledPicture(headless.snapshot("figure"));

  // The demo's folder goes away under it: the screenshot has nowhere to be written.
  std::filesystem::path gone = folder_ / "gone";
  std::filesystem::create_directory(gone);
  ProcessOptions options;
  options.arguments = {pctest::demoPath("figure").string()};
  options.setVariables = {{"DISPLAY", display_->name()}};
  options.unsetVariables = {"PCSIM_SCRIPT", "WAYLAND_DISPLAY"};
  options.workingFolder = gone;
  options.errorFile = folder_ / "figure.err";
  demo_ = std::make_unique<ChildProcess>(options);
  ASSERT_TRUE(demo_->started());
  auto window = waitForWindow("figure");
  ASSERT_TRUE(window.has_value()) << "no window titled figure; " << demoErrors("figure");
  Watch watch(*x_, *window, folder_);
  ASSERT_EQ(watch.comesToShow(picture, "start"), "") << demoErrors("figure");
  std::filesystem::remove(gone);

  x_->pressKeys(*window, {"Control_L", "F5"});
  const std::string prefix = "figure: no screenshot: ";
  ASSERT_TRUE(pctest::eventually([&] { return demoErrors("figure").starts_with(prefix); })) << demoErrors("figure");
  std::string told = demoErrors("figure");
  std::string message = told.substr(std::string("figure: ").size(), told.find('\n') - std::string("figure: ").size());
  pc::OnScreenDisplay osd;
  osd.showMessage(message, pc::OsdTone::error, pc::OnScreenDisplay::Clock::now());
  ASSERT_EQ(watch.comesToShow(withDisplay(picture, osd), "error"), "") << told;
  EXPECT_TRUE(showsOsdText(*x_->picture(*window), osdLeft,
                           osdMessageTop - (int(pc::wrapToColumns(message, 58).size()) - 1) * 12 * osdScale,
                           "no screenshot:", osdScale, pc::osdErrorColour));

  x_->pressKeys(*window, {"space"});
  std::optional<int> status = demo_->waitForExit(20s);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 0) << demoErrors("figure");
}

// Under a window manager in full screen (Alt+Enter), where no title shows: the status
// line stands over the 1280x960 picture at the font's triple size, and Ctrl+F4 quits.
TEST_F(OnScreenDisplayTest, InFullScreenUnderAWindowManagerThePauseIsToldOverThePicture) {
  if (!programInstalled("openbox")) GTEST_SKIP() << "openbox is not installed";
  ASSERT_TRUE(startWindowManager()) << "openbox did not come up: " << readWholeFile(folder_ / "openbox.err");
  startDemo("ball");
  auto window = waitForWindow("ball");
  ASSERT_TRUE(window.has_value()) << "no window titled ball; " << demoErrors("ball");
  x_->pressKeys(*window, {"Alt_L", "Return"});
  ASSERT_TRUE(pctest::eventually([&] {
    std::optional<WindowPicture> picture = x_->picture(*window);
    return picture && picture->width == VirtualDisplay::width && picture->height == VirtualDisplay::height;
  })) << "not in full screen; "
      << demoErrors("ball");
  x_->pressKeys(*window, {"Pause"});
  // The picture 1280x960 from y 32; the font at 3 (960 / 300), the text 4 + 2 times 3
  // pixels in from the picture's corner.
  const int scale = 3;
  std::optional<WindowPicture> shown;
  EXPECT_TRUE(pctest::eventually([&] {
    shown = x_->picture(*window);
    return shown && showsOsdText(*shown, 18, 32 + 18, "paused (Pause or Ctrl+F2 goes on)", scale);
  })) << demoErrors("ball");
  if (shown && HasFailure()) savePicture(*shown, (folder_ / "fullscreen.ppm").string());

  x_->pressKeys(*window, {"Control_L", "F4"});
  std::optional<int> status = demo_->waitForExit(20s);
  ASSERT_TRUE(status.has_value()) << "ball still runs after Ctrl+F4";
  EXPECT_EQ(*status, 0);
  EXPECT_EQ(demoErrors("ball"), "ball: paused (Pause or Ctrl+F2 goes on)\n");
}

}  // namespace
}  // namespace hosttest
