// Watching a technique work in the window, through the X server's input: figure started
// paused before its first change, stepped one pixel at a time (Ctrl+F9) and to its next
// call (Ctrl+Shift+F9), the inspector (Ctrl+F3) reading the pixel under the pointer,
// and the run saved meanwhile replayed headless at full speed to the same state;
// figure slowed to ten changes a second; palette stepped to its DAC write.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "hosts/inspector/InspectorPicture.hpp"
#include "machine/Font.hpp"
#include "tests/hosts/live/WindowFixture.hpp"
#include "tests/support/ScriptRun.hpp"
#include "tests/support/Waiting.hpp"

namespace hosttest {
namespace {

using namespace std::chrono_literals;

class WatchTest : public WindowFixture {
 protected:
  // The picture's 320x200 pixels as the machine shows them, read from a screenshot
  // (Ctrl+F5, numbered NAME-1.png, ... in the run's folder, 1600x1200): the window
  // draws its on-screen display over them.
  std::vector<uint32_t> picturePixels(unsigned long window, const std::string& demo) {
    x_->pressKeys(window, {"Control_L", "F5"});
    std::filesystem::path path = folder_ / (demo + "-" + std::to_string(++screenshots_) + ".png");
    if (!pctest::eventually([&] { return std::filesystem::exists(path); })) return {};
    pctest::Snapshot shot;
    if (!pctest::readPng(path, shot) || shot.imageWidth != 1600 || shot.imageHeight != 1200) return {};
    std::vector<uint32_t> pixels(320 * 200);
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) pixels[size_t(y) * 320 + x] = shot.image[size_t(y * 6 + 3) * 1600 + x * 5 + 2];
    }
    return pixels;
  }

  int screenshots_ = 0;
};

// The picture with only the first `count` of the final picture's lit pixels lit, in
// the order a list gives them.
std::vector<uint32_t> partOf(const std::vector<uint32_t>& final, const std::vector<size_t>& order, size_t count) {
  std::vector<uint32_t> part(final.size(), 0);
  for (size_t index = 0; index < count; ++index) part[order[index]] = final[order[index]];
  return part;
}

size_t litCount(const std::vector<uint32_t>& pixels) {
  return size_t(std::count_if(pixels.begin(), pixels.end(), [](uint32_t pixel) { return pixel != 0; }));
}

// Whether the inspector's picture shows the line among its lines, drawn in the
// console's font at the window's scale.
bool showsLine(const WindowPicture& picture, const std::string& line) {
  using Layout = pc::InspectorLayout;
  int scale = picture.width / Layout::width;
  if (scale < 1) return false;
  uint32_t ink = pc::inspectorText & 0xFFFFFF;
  for (int slot = 0; slot < Layout::lines; ++slot) {
    int top = (Layout::linesTop + slot * Layout::lineHeight) * scale;
    bool same = true;
    for (size_t at = 0; at < line.size() && same; ++at) {
      const pc::Glyph& shape = pc::glyph(uint8_t(line[at]));
      for (int row = 0; row < 8 && same; ++row) {
        for (int column = 0; column < 8 && same; ++column) {
          bool set = (shape[size_t(row)] & (0x80 >> column)) != 0;
          int x = (int(at) * 8 + column) * scale;
          int y = top + row * scale;
          if (x >= picture.width || y >= picture.height) return false;
          same = (picture.at(x, y) == ink) == set;
        }
      }
    }
    if (same) return true;
  }
  return false;
}

TEST_F(WatchTest, FigureIsSteppedOnePixelAtATimeInspectedAndItsSteppedRunReplaysAtFullSpeed) {
  auto headless = pctest::runDemo("figure", "wait 1ms\nsnap figure\nkey x\n");
  ASSERT_EQ(headless.exitStatus, 0) << headless.standardError;
  pctest::Snapshot shot = headless.snapshot("figure");
  std::vector<uint32_t> final(shot.image.begin(), shot.image.end());
  size_t pixels = litCount(final);
  ASSERT_EQ(pixels, 244u) << "figure's four lines";

  startDemo("figure", {{"PCSIM_SPEED", "paused"}, {"PCSIM_SAVE_RUN", "stepped.script"}});
  const std::string paused = "figure - paused (Pause goes on)";
  // Held at its first call, with every change it made before hidden.
  auto window = waitForWindow(paused + " - change 0 of 244");
  ASSERT_TRUE(window.has_value()) << demoErrors("figure");
  EXPECT_EQ(litCount(picturePixels(*window, "figure")), 0u) << "paused before the first change, the picture is black";

  // Each step lights one more of the figure's pixels; the title counts them.
  std::vector<size_t> order;
  for (size_t step = 1; step <= 3; ++step) {
    x_->pressKeys(*window, {"Control_L", "F9"});
    std::string title = paused + " - change " + std::to_string(step) + " of " + std::to_string(pixels);
    ASSERT_TRUE(waitForWindow(title).has_value()) << title << "; " << demoErrors("figure");
    std::vector<uint32_t> shown = picturePixels(*window, "figure");
    ASSERT_EQ(litCount(shown), step) << "step " << step;
    for (size_t at = 0; at < shown.size(); ++at) {
      if (shown[at] != 0 && std::find(order.begin(), order.end(), at) == order.end()) order.push_back(at);
    }
    ASSERT_EQ(order.size(), step);
    EXPECT_EQ(shown, partOf(final, order, step)) << "each pixel lit as the figure has it";
  }

  // The inspector, and the pointer over the first pixel drawn.
  x_->pressKeys(*window, {"Control_L", "F3"});
  auto inspector = waitForWindow("figure - inspector");
  ASSERT_TRUE(inspector.has_value()) << demoErrors("figure");
  int x = int(order[0] % 320);
  int y = int(order[0] / 320);
  x_->movePointer(*window, x * 3 + 1, int(y * 3.6 + 1.8));
  std::ostringstream pointerLine;
  pointerLine << "pointer x " << x << " y " << y << ": " << y << "*320+" << x << " = " << (y * 320 + x);
  std::optional<WindowPicture> seen;
  EXPECT_TRUE(pctest::eventually([&] {
    seen = x_->picture(*inspector);
    return seen && showsLine(*seen, pointerLine.str());
  })) << "the inspector does not show \"" << pointerLine.str() << "\"";
  uint8_t value = shot.pixel(x, y);
  const pc::DacEntry& colour = pc::defaultPalette()[value];
  char byteLine[80];
  std::snprintf(byteLine, sizeof byteLine, "  byte %u: DAC (%u,%u,%u) = #%06X", value, colour.red, colour.green,
                colour.blue, unsigned(final[order[0]] & 0xFFFFFF));
  EXPECT_TRUE(seen && showsLine(*seen, byteLine)) << "the inspector does not show \"" << byteLine << "\"";

  // The inspector hidden again, and to the next call: the whole figure.
  x_->pressKeys(*window, {"Control_L", "F3"});
  EXPECT_TRUE(pctest::eventually([&] { return !x_->findWindow("figure - inspector").has_value(); }));
  x_->pressKeys(*window, {"Control_L", "Shift_L", "F9"});
  std::vector<uint32_t> whole;
  EXPECT_TRUE(pctest::eventually([&] {
    whole = picturePixels(*window, "figure");
    return whole == final;
  })) << litCount(whole) << " pixels lit; " << demoErrors("figure");
  x_->pressKeys(*window, {"Pause"});
  ASSERT_TRUE(waitForWindow("figure").has_value()) << demoErrors("figure");
  x_->pressKeys(*window, {"space"});
  std::optional<int> status = demo_->waitForExit(20s);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 0) << demoErrors("figure");

  std::ifstream saved(folder_ / "stepped.script");
  std::stringstream script;
  script << saved.rdbuf();
  ASSERT_FALSE(script.str().empty()) << demoErrors("figure");
  auto replay = pctest::runDemo("figure", script.str());
  EXPECT_EQ(replay.exitStatus, 0) << replay.standardError << "\n" << script.str();
}

TEST_F(WatchTest, SlowedToTenChangesASecondFigureShowsItsPixelsOneByOne) {
  auto headless = pctest::runDemo("figure", "wait 1ms\nsnap figure\nkey x\n");
  ASSERT_EQ(headless.exitStatus, 0) << headless.standardError;
  pctest::Snapshot shot = headless.snapshot("figure");
  std::vector<uint32_t> final(shot.image.begin(), shot.image.end());

  startDemo("figure", {{"PCSIM_SPEED", "10/s"}});
  for (size_t shown : {1u, 2u, 3u}) {
    std::string title = "figure - speed 10/s - change " + std::to_string(shown) + " of 244";
    auto window = waitForWindow(title);
    ASSERT_TRUE(window.has_value()) << title << "; " << demoErrors("figure");
    // The title says the change as it is made; the screenshot comes a moment later.
    std::vector<uint32_t> picture = picturePixels(*window, "figure");
    EXPECT_GE(litCount(picture), shown);
    EXPECT_LE(litCount(picture), shown + 1) << "at most the next change since the title";
    for (size_t at = 0; at < picture.size(); ++at) {
      if (picture[at] != 0) {
        EXPECT_EQ(picture[at], final[at]) << "pixel " << at;
      }
    }
  }
  auto window = x_->findWindow("figure - speed 10/s - change 3 of 244");
  if (!window) window = x_->findWindow("figure - speed 10/s - change 4 of 244");
  ASSERT_TRUE(window.has_value());
  // Back to full speed: the rest at once.
  for (int step = 0; step < 7; ++step) x_->pressKeys(*window, {"Control_L", "F8"});
  EXPECT_TRUE(pctest::eventually([&] { return picturePixels(*window, "figure") == final; })) << demoErrors("figure");
  x_->pressKeys(*window, {"space"});
  std::optional<int> status = demo_->waitForExit(20s);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 0) << demoErrors("figure");
}

TEST_F(WatchTest, PalettesDacWriteIsSteppedAndTheInspectorNamesTheEntryTheValueAndTheLine) {
  startDemo("palette", {});
  auto window = waitForWindow("palette");
  ASSERT_TRUE(window.has_value()) << demoErrors("palette");
  // Once its text is drawn, palette flushes the keys typed so far and waits for one: the
  // screenshot that shows the text is taken at that wait.
  size_t twoLines = 0;
  ASSERT_TRUE(pctest::eventually([&] { return (twoLines = litCount(picturePixels(*window, "palette"))) > 0; }))
      << demoErrors("palette");
  // The key starts the cycling, and its third line is drawn.
  x_->pressKeys(*window, {"space"});
  ASSERT_TRUE(pctest::eventually([&] { return litCount(picturePixels(*window, "palette")) > twoLines; }))
      << demoErrors("palette");
  x_->pressKeys(*window, {"Pause"});
  ASSERT_TRUE(waitForWindow("palette - paused (Pause goes on)").has_value()) << demoErrors("palette");
  x_->pressKeys(*window, {"Control_L", "F3"});
  auto inspector = waitForWindow("palette - inspector");
  ASSERT_TRUE(inspector.has_value()) << demoErrors("palette");
  // The demo is held in its delay; a step runs it to its next DAC write.
  x_->pressKeys(*window, {"Control_L", "F9"});
  std::optional<WindowPicture> seen;
  EXPECT_TRUE(pctest::eventually([&] {
    seen = x_->picture(*inspector);
    return seen && showsLine(*seen, "last change: DAC 7 ") && showsLine(*seen, "  at programs/palette/main.cpp:45");
  })) << "the inspector does not show the DAC write of programs/palette/main.cpp:45 (its picture is in " << folder_
      << "/inspector.ppm); " << demoErrors("palette");
  if (seen && HasFailure()) savePicture(*seen, (folder_ / "inspector.ppm").string());
  // Going on, then the key that ends it (a key typed while paused is not the demo's).
  x_->pressKeys(*window, {"Pause"});
  ASSERT_TRUE(waitForWindow("palette").has_value()) << demoErrors("palette");
  x_->pressKeys(*window, {"space"});
  std::optional<int> status = demo_->waitForExit(20s);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 0) << demoErrors("palette");
}

TEST_F(WatchTest, AReplayAtMaxWaitsForNeitherItsDelaysNorItsKeysAndSaysHowFarItHasCome) {
  // Half a minute of waiting for a key, then the key: at max, at once.
  {
    std::ofstream script(folder_ / "slow.script");
    script << "exact\nwait 30s\nkey x\n";
  }
  startDemo("figure", {{"PCSIM_REPLAY", "slow.script"}, {"PCSIM_SPEED", "max"}});
  std::optional<int> status = demo_->waitForExit(20s);
  ASSERT_TRUE(status.has_value()) << "the replay waited; " << demoErrors("figure");
  EXPECT_EQ(*status, 0) << demoErrors("figure");
  EXPECT_EQ(demoErrors("figure"),
            "figure: replaying slow.script (then the demo is yours)\nfigure: the replay held all 0 checks\n"
            "figure: the replay has ended: the demo is yours\n");

  // Paused, its title says the line it has come to.
  startDemo("figure", {{"PCSIM_REPLAY", "slow.script"}, {"PCSIM_SPEED", "paused"}});
  ASSERT_TRUE(waitForWindow("figure - replaying slow.script (line 3 of 3) - paused (Pause goes on) - change 0 of 244")
                  .has_value())
      << demoErrors("figure");
}

}  // namespace
}  // namespace hosttest
