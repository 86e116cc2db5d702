// Mode 13h as sixel images in a real xterm (Debian's xterm started as a VT340, on an X
// display of the test's own) with no display for the demo: the host finds sixel in the
// terminal's answers by itself, and the window's screenshot shows figure's lines where
// the scripted run's snapshot has them, in its colours, at 4:3 (scaled sharply: within a
// pixel of the scaling); the terminal is given back (the same stty settings,
// no picture left) after a key and after SIGTERM. A window resized grows and shrinks
// the picture with it, though xterm's largest sixel image is its window's size at most.

#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <memory>

#include "tests/hosts/live/ChildProcess.hpp"
#include "tests/hosts/live/PaneColours.hpp"
#include "tests/hosts/live/VirtualDisplay.hpp"
#include "tests/hosts/live/XClient.hpp"
#include "tests/support/ProcessTable.hpp"
#include "tests/support/ScriptRun.hpp"
#include "tests/support/Waiting.hpp"

namespace hosttest {
namespace {

constexpr char title[] = "pcsim-sixel";

struct Box {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// The part of the window that is not the terminal's background (the colour of its
// corner): the picture's black rectangle with its lines.
Box pictureBox(const WindowPicture& picture) {
  uint32_t background = picture.at(0, 0);
  int left = picture.width;
  int top = picture.height;
  int right = -1;
  int bottom = -1;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      if (picture.at(x, y) == background) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return {};
  return {left, top, right - left + 1, bottom - top + 1};
}

// Sixel gives each colour in whole percent, which xterm turns back into 8 bits: a
// colour counts as shown when it is within that rounding of the snapshot's.
bool closeColour(uint32_t a, uint32_t b) {
  for (int shift : {16, 8, 0}) {
    if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > 3) return false;
  }
  return true;
}

// Faults of the window's picture against the snapshot: a lit pixel whose colour is not
// within a pixel of its scaled place, or a lit window pixel with no snapshot pixel of
// its colour within a pixel of where it comes from.
std::vector<std::string> sixelFaults(const WindowPicture& window, const Box& box, const pctest::Snapshot& snapshot) {
  std::vector<std::string> faults;
  auto fault = [&](const std::string& text) {
    if (faults.size() < 8) faults.push_back(text);
  };
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      uint32_t colour = snapshot.image[size_t(y) * 320 + x];
      if (colourFamily(colour) == 0) continue;
      int centreX = box.x + int((x + 0.5) * box.width / 320);
      int centreY = box.y + int((y + 0.5) * box.height / 200);
      bool seen = false;
      for (int dy = -1; dy <= 1 && !seen; ++dy) {
        for (int dx = -1; dx <= 1 && !seen; ++dx) seen = closeColour(window.at(centreX + dx, centreY + dy), colour);
      }
      if (!seen) fault("pixel " + std::to_string(x) + "," + std::to_string(y) + " is not shown");
    }
  }
  for (int y = box.y; y < box.y + box.height; ++y) {
    for (int x = box.x; x < box.x + box.width; ++x) {
      uint32_t colour = window.at(x, y);
      if (colourFamily(colour) == 0) continue;
      int sourceX = (x - box.x) * 320 / box.width;
      int sourceY = (y - box.y) * 200 / box.height;
      bool known = false;
      for (int dy = -1; dy <= 1 && !known; ++dy) {
        for (int dx = -1; dx <= 1 && !known; ++dx) {
          int nearX = std::clamp(sourceX + dx, 0, 319);
          int nearY = std::clamp(sourceY + dy, 0, 199);
          known = closeColour(snapshot.image[size_t(nearY) * 320 + nearX], colour);
        }
      }
      if (!known) fault("window pixel " + std::to_string(x) + "," + std::to_string(y) + " is not in the snapshot");
    }
  }
  return faults;
}

bool showsColours(const WindowPicture& picture) {
  for (uint32_t pixel : picture.pixels) {
    int family = colourFamily(pixel);
    if (family != 0 && family != 7) return true;
  }
  return false;
}

struct Ending {
  const char* name;
  int signalNumber;  // 0: a key typed in the window
  // The xterm's size in cells and its font: at 200x60 in cells of 6x13 (fitting the
  // display) a 4:3 picture of its height would be 1023 pixels wide, more than the
  // 1000x1000 xterm shows of a sixel image at most.
  const char* geometry = "80x25";
  const char* fontSize = "10";
};

void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.name; }

class XtermSixelFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!programInstalled("Xvfb") || !programInstalled("xterm")) GTEST_SKIP() << "Xvfb or xterm is not installed";
    folder_ = pctest::freshFolder();
    display_ = std::make_unique<VirtualDisplay>(folder_);
    ASSERT_TRUE(display_->ready()) << "Xvfb did not start: " << readWholeFile(folder_ / "xvfb.log");
    x_ = std::make_unique<XClient>(display_->name());
    ASSERT_TRUE(x_->connected());
  }

  void TearDown() override {
    xterm_.reset();
    x_.reset();
    display_.reset();
    if (!folder_.empty() && !HasFailure()) std::filesystem::remove_all(folder_);
    if (HasFailure()) std::cerr << "files of the run kept in " << folder_ << "\n";
  }

  // Starts figure in an xterm of that size and font, with no display of its own, and
  // finds the xterm's window.
  // The demo has no display of its own; the terminal chooses nothing for it.
  void startXterm(const char* geometry, const char* fontSize, std::optional<unsigned long>& window) {
    std::filesystem::path script = folder_ / "term.sh";
    std::ofstream(script)
        << "unset PCSIM_SCRIPT PCSIM_OUT WAYLAND_DISPLAY DISPLAY PCSIM_DISPLAY PCSIM_TERMINAL_GRAPHICS\n"
        << "stty -a > stty-before.txt\n"
        << "'" << pctest::demoPath("figure").string() << "' 2> demo.err\n"
        << "status=$?\n"
        << "stty -a > stty-after.txt\n"
        << "echo $status > status.tmp && mv status.tmp status.txt\n"
        << "exec sleep 600\n";
    ProcessOptions options;
    // A VT340 with as many colour registers as the DAC has entries, that takes the keys
    // the test sends.
    options.arguments = {"xterm",
                         "-ti",
                         "vt340",
                         "-xrm",
                         "XTerm*numColorRegisters: 256",
                         "-xrm",
                         "XTerm*allowSendEvents: true",
                         "-fa",
                         "DejaVu Sans Mono",
                         "-fs",
                         fontSize,
                         "-geometry",
                         geometry,
                         "-T",
                         title,
                         "-e",
                         "sh",
                         script.string()};
    options.setVariables = {{"DISPLAY", display_->name()}};
    options.workingFolder = folder_;
    options.errorFile = folder_ / "xterm.err";
    xterm_ = std::make_unique<ChildProcess>(options);
    ASSERT_TRUE(pctest::eventually([&] {
      window = x_->findWindow(title);
      return window.has_value();
    })) << "no xterm window; "
        << readWholeFile(folder_ / "xterm.err");
  }

  std::filesystem::path folder_;
  std::unique_ptr<VirtualDisplay> display_;
  std::unique_ptr<XClient> x_;
  std::unique_ptr<ChildProcess> xterm_;
};

class XtermSixelTest : public XtermSixelFixture, public ::testing::WithParamInterface<Ending> {};

TEST_P(XtermSixelTest, FigureAsSixelsWhereTheSnapshotHasIt) {
  auto run = pctest::runDemo("figure", "wait 1ms\nsnap shown\nkey x\n");
  pctest::Snapshot snapshot = run.snapshot("shown");
  ASSERT_EQ(snapshot.imageWidth, 320);

  std::optional<unsigned long> window;
  ASSERT_NO_FATAL_FAILURE(startXterm(GetParam().geometry, GetParam().fontSize, window));
  std::optional<WindowPicture> shown;
  ASSERT_TRUE(pctest::eventually([&] {
    shown = x_->picture(*window);
    return shown && showsColours(*shown);
  })) << "no picture in the xterm; "
      << readWholeFile(folder_ / "demo.err");
  std::vector<std::string> faults;
  Box box;
  bool matches = pctest::eventually(
      [&] {
        shown = x_->picture(*window);
        if (!shown) return false;
        box = pictureBox(*shown);
        faults = sixelFaults(*shown, box, snapshot);
        return faults.empty() && box.width > 0;
      },
      5s);
  if (!matches && shown) savePicture(*shown, (folder_ / "xterm.ppm").string());
  std::string listed;
  for (const std::string& fault : faults) listed += fault + "\n";
  EXPECT_TRUE(matches) << listed << "the picture is " << box.width << "x" << box.height << " at " << box.x << ","
                       << box.y;
  // 4:3 within a cell of the fit (cells of a 10-point font are under 20 pixels), and
  // within xterm's limit.
  EXPECT_NEAR(double(box.width) / box.height, 4.0 / 3.0, 20.0 / box.height);
  EXPECT_LE(box.width, 1000);
  EXPECT_LE(box.height, 1000);

  if (GetParam().signalNumber == 0) {
    x_->pressKeys(*window, {"x"});
  } else {
    std::vector<pid_t> shells = pctest::childrenOf(xterm_->pid());
    ASSERT_EQ(shells.size(), 1u);
    std::vector<pid_t> demos;
    ASSERT_TRUE(pctest::eventually([&] {
      demos = pctest::childrenOf(shells.front());
      return demos.size() == 1;
    }));
    kill(demos.front(), GetParam().signalNumber);
  }
  std::filesystem::path statusFile = folder_ / "status.txt";
  ASSERT_TRUE(pctest::eventually([&] { return std::filesystem::exists(statusFile); })) << "figure still runs";
  int expected = GetParam().signalNumber == 0 ? 0 : 128 + GetParam().signalNumber;
  EXPECT_EQ(std::stoi(readWholeFile(statusFile)), expected) << readWholeFile(folder_ / "demo.err");
  EXPECT_EQ(readWholeFile(folder_ / "stty-after.txt"), readWholeFile(folder_ / "stty-before.txt"));
  EXPECT_TRUE(pctest::eventually([&] {
    shown = x_->picture(*window);
    return shown && !showsColours(*shown);
  })) << "the picture stays in the xterm";
}

using XtermSixelResizeTest = XtermSixelFixture;

// xterm tells the largest sixel image it shows as its window's size at most: asked only
// at the start, a picture in a small window never grows with it.
TEST_F(XtermSixelResizeTest, ThePictureGrowsAndShrinksWithTheWindow) {
  std::optional<unsigned long> window;
  ASSERT_NO_FATAL_FAILURE(startXterm("40x12", "10", window));
  std::optional<WindowPicture> shown;
  Box box;
  auto fitsHeight = [&](int width, int height) {
    return pctest::eventually(
        [&] {
          shown = x_->picture(*window);
          if (!shown || shown->width != width || shown->height != height) return false;
          box = pictureBox(*shown);
          // All the rows but the last, which sixel leaves free, within two rows' height.
          return box.height > height * 8 / 10 && box.height <= height && box.width <= width &&
                 std::abs(box.width * 3 - box.height * 4) < 80;
        },
        10s);
  };
  ASSERT_TRUE(pctest::eventually([&] {
    shown = x_->picture(*window);
    return shown && showsColours(*shown);
  })) << "no picture in the xterm; "
      << readWholeFile(folder_ / "demo.err");
  const int smallWidth = shown->width;
  const int smallHeight = shown->height;
  EXPECT_TRUE(fitsHeight(smallWidth, smallHeight)) << "at the start the picture is " << box.width << "x" << box.height;

  x_->resize(*window, 900, 600);
  EXPECT_TRUE(fitsHeight(900, 600)) << "grown, the picture is " << box.width << "x" << box.height << " in "
                                    << (shown ? shown->width : 0) << "x" << (shown ? shown->height : 0);
  x_->resize(*window, 500, 320);
  EXPECT_TRUE(fitsHeight(500, 320)) << "shrunk, the picture is " << box.width << "x" << box.height << " in "
                                    << (shown ? shown->width : 0) << "x" << (shown ? shown->height : 0);

  x_->pressKeys(*window, {"x"});
  std::filesystem::path statusFile = folder_ / "status.txt";
  ASSERT_TRUE(pctest::eventually([&] { return std::filesystem::exists(statusFile); })) << "figure still runs";
  EXPECT_EQ(std::stoi(readWholeFile(statusFile)), 0) << readWholeFile(folder_ / "demo.err");
}

INSTANTIATE_TEST_SUITE_P(Endings, XtermSixelTest,
                         ::testing::Values(Ending{"Key", 0}, Ending{"Sigterm", SIGTERM},
                                           Ending{"KeyAt200x60", 0, "200x60", "7"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hosttest
