#pragma once
// A test that runs a demo in a window on an X display of its own (Xvfb), with a client
// of that display to find the window, read back what it shows and give it a user's
// input. The run's files are kept in the test's folder when it fails.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/hosts/live/ChildProcess.hpp"
#include "tests/hosts/live/VirtualDisplay.hpp"
#include "tests/hosts/live/XClient.hpp"
#include "tests/support/ScriptRun.hpp"

namespace hosttest {

// The window of a 320x200 picture on the display's 1280x1024: three times 320x240, all
// picture, no bars.
inline constexpr int windowWidth = 960;
inline constexpr int windowHeight = 720;

// A headless snapshot's picture (320x200 in mode 13h, 640x200 in text mode) as the
// window shows it at windowWidth x windowHeight: window pixel (x, y) shows picture
// pixel (x * width / W, y * 200 / H).
WindowPicture scaledPicture(const pctest::Snapshot& shot);
// Where two pictures first differ ("" where they do not).
std::string firstDifference(const WindowPicture& actual, const WindowPicture& expected);

// Where the on-screen display's text stands in a picture of windowWidth x windowHeight
// (hosts/window/OnScreenDrawing.hpp): the font at twice its size, the first status
// line's text 12 pixels from the top left corner, the message's last line 12 pixels
// above the bottom.
inline constexpr int osdScale = 2;
inline constexpr int osdLeft = 12;
inline constexpr int osdFirstStatusTop = 12;
inline constexpr int osdMessageTop = windowHeight - 12 - 8 * osdScale;

// Whether every pixel of text's glyphs, drawn from (x, y) at scale, is the display's
// white (what stands between them is not looked at).
bool showsOsdText(const WindowPicture& picture, int x, int y, const std::string& text, int scale = osdScale,
                  uint32_t colour = 0xFFFFFF);

class WindowFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts openbox on the display and waits until it manages it; false (the test then
  // fails) when it does not come up.
  bool startWindowManager();
  // Starts build/bin/NAME on the display, in the test's folder, with standard input
  // from /dev/null and its output in NAME.out and NAME.err there (no terminal), and the
  // variables given besides.
  void startDemo(const std::string& name, const std::vector<std::pair<std::string, std::string>>& variables = {},
                 const std::vector<std::string>& arguments = {});
  // The mapped window of that title once it is there; none if the demo ends first or
  // it does not come.
  std::optional<unsigned long> waitForWindow(const std::string& title);
  // Waits until the window shows the picture: "" once it does, else where it first
  // differs, the window's picture kept in the test's folder as window.ppm.
  std::string comesToShow(unsigned long window, const WindowPicture& expected);
  // What the demo wrote to standard error (NAME.err in the test's folder).
  std::string demoErrors(const std::string& name) const;

  std::filesystem::path folder_;
  std::unique_ptr<VirtualDisplay> display_;
  std::unique_ptr<XClient> x_;
  std::unique_ptr<ChildProcess> demo_;
  std::unique_ptr<ChildProcess> windowManager_;
};

}  // namespace hosttest
