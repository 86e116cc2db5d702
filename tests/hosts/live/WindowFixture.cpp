/*
 * Brings up a private X display for each test, runs a demo on it as a child process, and compares
 * what its window shows with expected pictures. SetUp makes the folder, the display and then the
 * client, which the other methods use without checking, so they work only after it has succeeded.
 * The waits poll through pctest::eventually, since the demo draws in its own time. The demo and
 * the test share no memory: the test learns its state from window titles, pictures, its exit and
 * files in the folder.
 */
#include "tests/hosts/live/WindowFixture.hpp"

#include <iostream>
#include <sstream>

#include "machine/Font.hpp"
#include "tests/support/ScriptRun.hpp"
#include "tests/support/Waiting.hpp"

namespace hosttest {

using namespace std::chrono_literals;

// Nearest pixel by integer division, with no blending. From 200 rows to 720, window rows 0 to 3
// show picture row 0 and rows 8 to 10 show row 2, so rows come out 4 or 3 high; the last, 719 *
// 200 / 720, is 199 and stays inside.
WindowPicture scaledPicture(const pctest::Snapshot& shot) {
  WindowPicture picture;
  picture.width = windowWidth;
  picture.height = windowHeight;
  picture.pixels.resize(size_t(windowWidth) * windowHeight);
  for (int y = 0; y < windowHeight; ++y) {
    for (int x = 0; x < windowWidth; ++x) {
      picture.pixels[size_t(y) * windowWidth + x] =
          shot.image[size_t(y * shot.imageHeight / windowHeight) * size_t(shot.imageWidth) +
                     size_t(x * shot.imageWidth / windowWidth)];
    }
  }
  return picture;
}

// Sizes are compared first, so one pair of coordinates fits both pictures in the loop. All 32 bits
// of a pixel count here, while showsOsdText masks off the top byte.
std::string firstDifference(const WindowPicture& actual, const WindowPicture& expected) {
  if (actual.width != expected.width || actual.height != expected.height) {
    return "size " + std::to_string(actual.width) + "x" + std::to_string(actual.height);
  }
  for (int y = 0; y < actual.height; ++y) {
    for (int x = 0; x < actual.width; ++x) {
      if (actual.at(x, y) != expected.at(x, y)) {
        std::ostringstream text;
        text << std::hex << "pixel (" << std::dec << x << ", " << y << ") is 0x" << std::hex << actual.at(x, y)
             << ", expected 0x" << expected.at(x, y);
        return text.str();
      }
    }
  }
  return "";
}

bool showsOsdText(const WindowPicture& picture, int x, int y, const std::string& text, int scale, uint32_t colour) {
  for (size_t i = 0; i < text.size(); ++i) {
    const pc::Glyph& shape = pc::glyph(uint8_t(text[i]));
    for (int row = 0; row < 8 * scale; ++row) {
      for (int column = 0; column < 8 * scale; ++column) {
        // With scale 2, column 5 falls in glyph column 2, tested by 0x80 >> 2 = 0x20. Unset bits
        // are skipped before the bounds check, so a space matches anywhere.
        if ((shape[row / scale] & (0x80 >> (column / scale))) == 0) continue;
        int atX = x + int(i) * 8 * scale + column;
        int atY = y + row;
        if (atX < 0 || atY < 0 || atX >= picture.width || atY >= picture.height) return false;
        if ((picture.at(atX, atY) & 0xFFFFFF) != colour) return false;
      }
    }
  }
  return true;
}

void WindowFixture::SetUp() {
  if (!programInstalled("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  folder_ = pctest::freshFolder();
  display_ = std::make_unique<VirtualDisplay>(folder_);
  ASSERT_TRUE(display_->ready()) << "Xvfb did not start: " << readWholeFile(folder_ / "xvfb.log");
  x_ = std::make_unique<XClient>(display_->name());
  ASSERT_TRUE(x_->connected()) << "no connection to " << display_->name();
}

// Runs after a skipped or failed SetUp too, so any pointer may be null and the folder empty. The
// display goes last, because the others are its clients.
void WindowFixture::TearDown() {
  demo_.reset();
  windowManager_.reset();
  x_.reset();
  display_.reset();
  if (!HasFailure() && !folder_.empty()) std::filesystem::remove_all(folder_);
  if (HasFailure()) std::cerr << "files of the run kept in " << folder_ << "\n";
}

bool WindowFixture::startWindowManager() {
  ProcessOptions options;
  options.arguments = {"openbox", "--sm-disable"};
  // Its settings and caches in the test's folder, not the user's.
  options.setVariables = {{"DISPLAY", display_->name()}, {"HOME", folder_.string()}};
  options.workingFolder = folder_;
  options.errorFile = folder_ / "openbox.err";
  windowManager_ = std::make_unique<ChildProcess>(options);
  return windowManager_->started() && pctest::eventually([&] { return x_->windowManagerRunning(); });
}

void WindowFixture::startDemo(const std::string& name,
                              const std::vector<std::pair<std::string, std::string>>& variables,
                              const std::vector<std::string>& arguments) {
  ProcessOptions options;
  options.arguments = {pctest::demoPath(name).string()};
  options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
  options.setVariables = {{"DISPLAY", display_->name()}};
  options.setVariables.insert(options.setVariables.end(), variables.begin(), variables.end());
  options.unsetVariables = {"PCSIM_SCRIPT", "WAYLAND_DISPLAY"};
  options.workingFolder = folder_;
  options.outputFile = folder_ / (name + ".out");
  options.errorFile = folder_ / (name + ".err");
  demo_ = std::make_unique<ChildProcess>(options);
  ASSERT_TRUE(demo_->started());
}

// The last picture polled outlives the wait, so a timeout reports and saves that one.
std::string WindowFixture::comesToShow(unsigned long window, const WindowPicture& expected) {
  std::optional<WindowPicture> shown;
  bool matches = pctest::eventually([&] {
    shown = x_->picture(window);
    return shown && firstDifference(*shown, expected).empty();
  });
  if (matches) return "";
  if (!shown) return "no picture";
  savePicture(*shown, (folder_ / "window.ppm").string());
  return firstDifference(*shown, expected) + " (the window's picture is in " + folder_.string() + "/window.ppm)";
}

std::optional<unsigned long> WindowFixture::waitForWindow(const std::string& title) {
  std::optional<unsigned long> window;
  pctest::eventually([&] {
    window = x_->findWindow(title);
    // A demo that has exited also stops the polling, leaving the result empty without using up the
    // full wait.
    return window.has_value() || (demo_ != nullptr && demo_->waitForExit(0ms).has_value());
  });
  return window;
}

std::string WindowFixture::demoErrors(const std::string& name) const {
  return readWholeFile(folder_ / (name + ".err"));
}

}  // namespace hosttest
