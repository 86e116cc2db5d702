// Saved runs end to end: demos driven in the window through XTest (keys, pointer
// moves, clicks) and in a tmux pane, saved with Ctrl+F6 and PCSIM_SAVE_RUN, and each
// saved script replayed headless: the same exit status, every `verify` holding (an
// `exact` script names the first input that met another call), and the replay's
// picture at the moment of a save equal to the window's screenshot of that moment.

#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "tests/hosts/live/ChildProcess.hpp"
#include "tests/hosts/live/PaneTest.hpp"
#include "tests/hosts/live/WindowFixture.hpp"
#include "tests/hosts/live/XClient.hpp"
#include "tests/support/GifReading.hpp"
#include "tests/support/ScriptRun.hpp"
#include "tests/support/Waiting.hpp"

namespace hosttest {
namespace {

// Replays a saved script headless in a folder of its own.
pctest::ScriptRun replay(const std::string& demo, const std::filesystem::path& script,
                         const std::vector<std::string>& arguments = {}) {
  return pctest::runDemoWith(demo, script.string(), pctest::freshFolder().string(), arguments);
}

// The saved script with a snapshot named `saved` at the moment of its last verify.
std::filesystem::path withSnapshotAtItsVerify(const std::filesystem::path& script) {
  std::string text = readWholeFile(script);
  size_t verify = text.rfind("\nverify ");
  size_t lineEnd = text.find('\n', verify + 1);
  text.insert(lineEnd + 1, "snap saved\n");
  std::filesystem::path copy = script.parent_path() / ("snapped-" + script.filename().string());
  std::ofstream(copy) << text;
  return copy;
}

// The RGB pixels of a PNG file, or none.
std::optional<std::vector<uint32_t>> pngPixels(const std::filesystem::path& path, int& width, int& height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return std::nullopt;
  width = int(image.width);
  height = int(image.height);
  std::vector<uint32_t> pixels(size_t(width) * height);
  for (size_t i = 0; i < pixels.size(); ++i) {
    pixels[i] = uint32_t(bytes[3 * i]) << 16 | uint32_t(bytes[3 * i + 1]) << 8 | bytes[3 * i + 2];
  }
  return pixels;
}

// The first pixel at which a 1600x1200 screenshot (5 by 6 screen pixels a PC pixel)
// differs from a 320x200 snapshot, or "".
std::string screenshotDifference(const std::filesystem::path& screenshot, const pctest::Snapshot& shot) {
  int width = 0;
  int height = 0;
  auto pixels = pngPixels(screenshot, width, height);
  if (!pixels) return "cannot read " + screenshot.string();
  if (width != 1600 || height != 1200) return "screenshot of " + std::to_string(width) + "x" + std::to_string(height);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      uint32_t shown = (*pixels)[size_t(y * 6 + 3) * 1600 + size_t(x * 5 + 2)];
      if (shown != shot.image[size_t(y) * 320 + x]) {
        return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") differs";
      }
    }
  }
  return "";
}

class SavedRunWindowTest : public WindowFixture {
 protected:
  // Starts the demo saving its whole run to whole.script, and waits for its window
  // with the pointer over it.
  std::optional<unsigned long> startDemo(const std::string& name, const std::vector<std::string>& arguments = {}) {
    ProcessOptions options;
    options.arguments = {pctest::demoPath(name).string()};
    for (const std::string& argument : arguments) options.arguments.push_back(argument);
    options.setVariables = {{"DISPLAY", display_->name()}, {"PCSIM_SAVE_RUN", "whole.script"}};
    options.unsetVariables = {"PCSIM_SCRIPT", "WAYLAND_DISPLAY", "PCSIM_REPLAY"};
    options.workingFolder = folder_;
    options.errorFile = folder_ / (name + ".err");
    demo_ = std::make_unique<ChildProcess>(options);
    std::optional<unsigned long> window = waitForWindow(name);
    if (window) x_->movePointer(*window, windowWidth / 2, windowHeight / 2);
    return window;
  }

  // Starts the demo replaying the script (PCSIM_REPLAY) in the window, its standard
  // error into replay.err.
  void startReplay(const std::string& name, const std::string& script) {
    ProcessOptions options;
    options.arguments = {pctest::demoPath(name).string()};
    options.setVariables = {{"DISPLAY", display_->name()}, {"PCSIM_REPLAY", script}};
    options.unsetVariables = {"PCSIM_SCRIPT", "WAYLAND_DISPLAY", "PCSIM_SAVE_RUN"};
    options.workingFolder = folder_;
    options.errorFile = folder_ / "replay.err";
    demo_ = std::make_unique<ChildProcess>(options);
  }

  std::optional<WindowPicture> picture(unsigned long window) { return x_->picture(window); }
  // Waits until the window shows something else than it showed before the action.
  bool pictureChanges(unsigned long window, const std::function<void()>& action = {}) {
    std::optional<WindowPicture> before = picture(window);
    if (action) action();
    return pctest::eventually([&] {
      std::optional<WindowPicture> now = picture(window);
      return before && now && now->pixels != before->pixels;
    });
  }
  bool showsSomething(unsigned long window) {
    return pctest::eventually([&] {
      auto shown = picture(window);
      return shown && std::any_of(shown->pixels.begin(), shown->pixels.end(), [](uint32_t p) { return p != 0; });
    });
  }
  bool fileAppears(const std::string& name) {
    return pctest::eventually([&] { return std::filesystem::exists(folder_ / name); });
  }

  // The whole run replays headless to the status it ended with and the state it
  // ended in.
  // wentBackToText: the demo ended in text mode, after its picture in mode 13h, which
  // the saved run checks too.
  void expectWholeRunReplays(const std::string& demo, int status, const std::vector<std::string>& arguments = {},
                             bool wentBackToText = true) {
    std::string script = readWholeFile(folder_ / "whole.script");
    EXPECT_EQ(script.find("\npicture ") != std::string::npos, wentBackToText) << script;
    EXPECT_NE(script.find("with status " + std::to_string(status) + "; the state then:\n"), std::string::npos)
        << script;
    auto run = replay(demo, folder_ / "whole.script", arguments);
    EXPECT_EQ(run.exitStatus, status) << run.standardError << script;
    EXPECT_EQ(run.standardError, "") << script;
  }
};

TEST_F(SavedRunWindowTest, JoysketchDrawnWithThePointerReplaysToTheWindowsPicture) {
  auto window = startDemo("joysketch");
  ASSERT_TRUE(window) << demoErrors("joysketch");
  ASSERT_TRUE(showsSomething(*window)) << demoErrors("joysketch");
  // A stroke, a click that steps the colour, another stroke.
  for (int step = 0; step < 12; ++step) {
    ASSERT_TRUE(pictureChanges(*window, [&] { x_->movePointer(*window, 200 + step * 40, 150 + step * 20); }))
        << "step " << step;
    if (step == 5) x_->click(*window, 1, 200 + step * 40, 150 + step * 20);
  }
  x_->pressKeys(*window, {"Control_L", "F5"});
  ASSERT_TRUE(fileAppears("joysketch-1.png")) << demoErrors("joysketch");
  x_->pressKeys(*window, {"Control_L", "F6"});
  ASSERT_TRUE(fileAppears("joysketch-2.script")) << demoErrors("joysketch");
  x_->click(*window, 3, 150, 400);
  std::optional<int> status = demo_->waitForExit(20s);
  ASSERT_TRUE(status) << "joysketch still runs after a right click";
  EXPECT_EQ(*status, 0) << demoErrors("joysketch");
  EXPECT_NE(demoErrors("joysketch").find("joysketch: run saved as joysketch-2.script\n"), std::string::npos);
  expectWholeRunReplays("joysketch", 0);

  // The run saved midway holds its verify, and shows what the screenshot showed.
  auto midway = replay("joysketch", withSnapshotAtItsVerify(folder_ / "joysketch-2.script"));
  EXPECT_EQ(midway.exitStatus, 124);
  EXPECT_EQ(midway.standardError.find("went another way"), std::string::npos) << midway.standardError;
  EXPECT_EQ(screenshotDifference(folder_ / "joysketch-1.png", midway.snapshot("saved")), "");

  // Replayed in the window, the drawing is handed over as it stands: the stick stays
  // where the run left it until the user moves it, so no pixel changes at the hand-over,
  // though the pointer (where the right click left it) is elsewhere over the window.
  startReplay("joysketch", "joysketch-2.script");
  std::optional<unsigned long> handedOver;
  ASSERT_TRUE(pctest::eventually([&] {
    return (handedOver = x_->findWindow("joysketch - the replay held all 1 checks")).has_value();
  })) << readWholeFile(folder_ / "replay.err");
  x_->pressKeys(*handedOver, {"Control_L", "F5"});
  ASSERT_TRUE(fileAppears("joysketch-3.png")) << readWholeFile(folder_ / "replay.err");
  EXPECT_EQ(screenshotDifference(folder_ / "joysketch-3.png", midway.snapshot("saved")), "");
}

// The paced demos (a delay a step) and a spinning one (primdirect polls as it draws):
// each key after the picture has moved on.
struct KeyedDemo {
  const char* name;
  int keys;
};

class KeyedDemoTest : public SavedRunWindowTest, public ::testing::WithParamInterface<KeyedDemo> {};

TEST_P(KeyedDemoTest, ReplaysExactlyFromCtrlF6AndFromTheWholeRun) {
  const KeyedDemo& demo = GetParam();
  auto window = startDemo(demo.name);
  ASSERT_TRUE(window) << demoErrors(demo.name);
  ASSERT_TRUE(showsSomething(*window)) << demoErrors(demo.name);
  for (int key = 0; key < demo.keys; ++key) {
    // Once started, the picture moves on before each key.
    if (key > 0) {
      ASSERT_TRUE(pictureChanges(*window)) << "before key " << key << "; " << demoErrors(demo.name);
    }
    if (key == demo.keys - 1) {
      x_->pressKeys(*window, {"Control_L", "F6"});
      ASSERT_TRUE(fileAppears(std::string(demo.name) + "-1.script")) << demoErrors(demo.name);
    }
    x_->pressKeys(*window, {"space"});
  }
  std::optional<int> status = demo_->waitForExit(20s);
  ASSERT_TRUE(status) << demo.name << " still runs after its keys";
  EXPECT_EQ(*status, 0) << demoErrors(demo.name);
  expectWholeRunReplays(demo.name, 0);
  auto midway = replay(demo.name, folder_ / (std::string(demo.name) + "-1.script"));
  EXPECT_EQ(midway.exitStatus, 124);
  EXPECT_EQ(midway.standardError.find("went another way"), std::string::npos) << midway.standardError;
}

INSTANTIATE_TEST_SUITE_P(Demos, KeyedDemoTest,
                         ::testing::Values(KeyedDemo{"ball", 2}, KeyedDemo{"palette", 2}, KeyedDemo{"primdirect", 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// A pause holds the demo inside its call, after the polls lent to it are counted: a run
// saved while paused (primdirect spins on the keyboard as it draws; ball sleeps in its
// delays) ends where the demo is, and the whole run with the pause in it replays too.
class PausedSaveTest : public SavedRunWindowTest, public ::testing::WithParamInterface<KeyedDemo> {};

TEST_P(PausedSaveTest, ARunSavedWhilePausedReplaysExactly) {
  const KeyedDemo& demo = GetParam();
  std::string name = demo.name;
  auto window = startDemo(name);
  ASSERT_TRUE(window) << demoErrors(name);
  ASSERT_TRUE(showsSomething(*window)) << demoErrors(name);
  int keysLeft = demo.keys;
  if (name == "ball") {
    x_->pressKeys(*window, {"space"});
    --keysLeft;
  }
  ASSERT_TRUE(pictureChanges(*window)) << demoErrors(name);
  x_->pressKeys(*window, {"Pause"});
  ASSERT_TRUE(pctest::eventually([&] { return x_->findWindow(name + " - paused (Pause goes on)").has_value(); }))
      << demoErrors(name);
  x_->pressKeys(*window, {"Control_L", "F6"});
  ASSERT_TRUE(fileAppears(name + "-1.script")) << demoErrors(name);
  x_->pressKeys(*window, {"Pause"});
  ASSERT_TRUE(pictureChanges(*window)) << demoErrors(name);
  for (; keysLeft > 0; --keysLeft) {
    x_->pressKeys(*window, {"space"});
    if (keysLeft > 1) {
      ASSERT_TRUE(pictureChanges(*window)) << demoErrors(name);
    }
  }
  std::optional<int> status = demo_->waitForExit(20s);
  ASSERT_TRUE(status) << name << " still runs after its keys";
  EXPECT_EQ(*status, 0) << demoErrors(name);
  expectWholeRunReplays(name, 0);
  auto midway = replay(name, folder_ / (name + "-1.script"));
  EXPECT_EQ(midway.exitStatus, 124) << midway.standardError;
  EXPECT_EQ(midway.standardError.find("went another way"), std::string::npos) << midway.standardError;
}

INSTANTIATE_TEST_SUITE_P(Demos, PausedSaveTest, ::testing::Values(KeyedDemo{"ball", 2}, KeyedDemo{"primdirect", 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// Nothing of a run is lost however it ends: a signal while a GIF records, and a lost
// display, each save the whole run with its end, which replays to the same status.
TEST_F(SavedRunWindowTest, ASignalWhileRecordingAndALostDisplaySaveTheWholeRunWithItsEnd) {
  auto window = startDemo("figure");
  ASSERT_TRUE(window) << demoErrors("figure");
  ASSERT_TRUE(showsSomething(*window));
  x_->pressKeys(*window, {"Control_L", "Shift_L", "F5"});
  ASSERT_TRUE(pctest::eventually([&] { return x_->findWindow("figure - recording figure-1.gif").has_value(); }))
      << demoErrors("figure");
  demo_->sendSignal(SIGTERM);
  std::optional<int> ended = demo_->waitForExit(20s);
  ASSERT_TRUE(ended);
  EXPECT_EQ(*ended, 128 + SIGTERM) << demoErrors("figure");
  std::string script = readWholeFile(folder_ / "whole.script");
  EXPECT_NE(script.find("(ended by signal 15) with status 143"), std::string::npos) << script;
  EXPECT_NE(script.find("\nend 143\n"), std::string::npos) << script;
  expectWholeRunReplays("figure", 128 + SIGTERM, {}, false);

  window = startDemo("figure");
  ASSERT_TRUE(window) << demoErrors("figure");
  ASSERT_TRUE(showsSomething(*window));
  x_->killClient(*window);
  std::optional<int> lost = demo_->waitForExit(20s);
  ASSERT_TRUE(lost);
  EXPECT_EQ(*lost, 3) << demoErrors("figure");
  EXPECT_EQ(demoErrors("figure"), "figure: lost the connection to the display\nfigure: run saved as whole.script\n");
  script = readWholeFile(folder_ / "whole.script");
  EXPECT_NE(script.find("(the connection to the display was lost) with status 3"), std::string::npos) << script;
  EXPECT_NE(script.find("\nend 3\n"), std::string::npos) << script;
  expectWholeRunReplays("figure", 3, {}, false);
}

TEST_F(SavedRunWindowTest, AReplayThatGoesAnotherWayNamesItsFirstInput) {
  auto window = startDemo("ball");
  ASSERT_TRUE(window) << demoErrors("ball");
  ASSERT_TRUE(showsSomething(*window)) << demoErrors("ball");
  x_->pressKeys(*window, {"space"});
  ASSERT_TRUE(pictureChanges(*window));
  x_->pressKeys(*window, {"space"});
  ASSERT_TRUE(demo_->waitForExit(20s));
  // The same script with the key that ends the bouncing 500 us later: between two
  // steps of the ball, where the demo sleeps in a delay, it meets no call.
  std::string script = readWholeFile(folder_ / "whole.script");
  size_t key = script.rfind("\nkey space\n");
  ASSERT_NE(key, std::string::npos) << script;
  script.insert(key + 1, "wait 500us\n");
  std::ofstream(folder_ / "moved.script") << script;
  int line = 1 + int(std::count(script.begin(), script.begin() + long(key) + 1, '\n')) + 1;
  auto run = replay("ball", folder_ / "moved.script");
  EXPECT_EQ(run.exitStatus, 4);
  EXPECT_NE(run.standardError.find("moved.script:" + std::to_string(line) + ": the run went another way"),
            std::string::npos)
      << run.standardError;
}

// Runs the user ends: the replay ends there too, with the same status.
TEST_F(SavedRunWindowTest, ClosingTheWindowOrSigtermSavesTheRunAndItsReplayEndsTheSameWay) {
  auto window = startDemo("figure");
  ASSERT_TRUE(window) << demoErrors("figure");
  ASSERT_TRUE(showsSomething(*window));
  x_->requestClose(*window);
  std::optional<int> closed = demo_->waitForExit(20s);
  ASSERT_TRUE(closed);
  EXPECT_EQ(*closed, 0);
  EXPECT_NE(readWholeFile(folder_ / "whole.script").find("(the window was closed) with status 0"), std::string::npos);
  expectWholeRunReplays("figure", 0, {}, false);

  window = startDemo("figure");
  ASSERT_TRUE(window) << demoErrors("figure");
  ASSERT_TRUE(showsSomething(*window));
  demo_->sendSignal(SIGTERM);
  std::optional<int> ended = demo_->waitForExit(20s);
  ASSERT_TRUE(ended);
  EXPECT_EQ(*ended, 128 + SIGTERM);
  EXPECT_NE(demoErrors("figure").find("figure: run saved as whole.script\n"), std::string::npos)
      << demoErrors("figure");
  std::string script = readWholeFile(folder_ / "whole.script");
  EXPECT_NE(script.find("(ended by signal 15) with status 143"), std::string::npos) << script;
  EXPECT_NE(script.find("\nend 143\n"), std::string::npos) << script;
  expectWholeRunReplays("figure", 128 + SIGTERM, {}, false);
}

// PCSIM_REPLAY plays a saved run in the window, saying so in the title and on standard
// error, then hands the demo over: the user's key ends it.
TEST_F(SavedRunWindowTest, AReplayInTheWindowPlaysTheRunThenHandsItOver) {
  auto window = startDemo("ball");
  ASSERT_TRUE(window) << demoErrors("ball");
  ASSERT_TRUE(showsSomething(*window));
  x_->pressKeys(*window, {"space"});
  ASSERT_TRUE(pictureChanges(*window));
  x_->pressKeys(*window, {"Control_L", "F6"});
  ASSERT_TRUE(fileAppears("ball-1.script")) << demoErrors("ball");
  x_->pressKeys(*window, {"space"});
  ASSERT_TRUE(demo_->waitForExit(20s));
  // Three seconds more of the ball on its own at the end, so the replay lasts long
  // enough to be seen replaying on a busy machine.
  std::ofstream(folder_ / "saved.script") << readWholeFile(folder_ / "ball-1.script") << "wait 3s\n";

  startReplay("ball", "saved.script");
  std::optional<unsigned long> replaying;
  ASSERT_TRUE(pctest::eventually([&] {
    replaying = x_->findWindow("ball - replaying saved.script");
    return replaying.has_value() || x_->findWindow("ball - the replay held all 1 checks").has_value();
  })) << readWholeFile(folder_ / "replay.err");
  EXPECT_TRUE(replaying) << "the title does not say that it replays";
  std::optional<unsigned long> handedOver;
  // The title says how the replay went once it has handed over.
  ASSERT_TRUE(pctest::eventually([&] {
    return (handedOver = x_->findWindow("ball - the replay held all 1 checks")).has_value();
  })) << readWholeFile(folder_ / "replay.err");
  EXPECT_EQ(readWholeFile(folder_ / "replay.err"),
            "ball: replaying saved.script (then the demo is yours)\nball: the replay held all 1 checks\nball: the "
            "replay has ended: the demo is yours\n");
  x_->pressKeys(*handedOver, {"space"});
  std::optional<int> status = demo_->waitForExit(20s);
  ASSERT_TRUE(status) << "ball still runs after the user's key";
  EXPECT_EQ(*status, 0) << readWholeFile(folder_ / "replay.err");
}

// A replay's clock is the demo's polls: joysketch, which spins on the keyboard, runs
// through 20 s of its clock with nothing on its screen changing in about a second, not
// sleeping as a waiting demo does (asleep, each poll would take milliseconds).
TEST_F(SavedRunWindowTest, AReplayOfADemoThatSpinsRunsThroughAStillStretch) {
  std::ofstream(folder_ / "still.script") << "exact\nstick A 0.5 0.5\nwait 20s\npress A2\nwait 1ms\nrelease A2\n";
  startReplay("joysketch", "still.script");
  std::optional<int> status = demo_->waitForExit(20s);
  ASSERT_TRUE(status) << "the replay has not reached button 2 " << readWholeFile(folder_ / "replay.err");
  EXPECT_EQ(*status, 0) << readWholeFile(folder_ / "replay.err");
}

TEST(SavedRunTest, ARunOfJoymonWithAnArgumentSaysHowToReplayItAndDoes) {
  std::filesystem::path folder = pctest::freshFolder();
  ProcessOptions options;
  options.arguments = {pctest::demoPath("joymon").string(), "1"};
  options.setVariables = {{"PCSIM_SAVE_RUN", "joymon.script"}, {"PCSIM_DISPLAY", "none"}};
  options.unsetVariables = {"PCSIM_SCRIPT", "PCSIM_REPLAY", "DISPLAY", "WAYLAND_DISPLAY"};
  options.workingFolder = folder;
  options.errorFile = folder / "joymon.err";
  ChildProcess joymon(options);
  std::optional<int> status = joymon.waitForExit(20s);
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, 1) << "joymon without joystick A ends with 1: " << readWholeFile(folder / "joymon.err");
  std::string script = readWholeFile(folder / "joymon.script");
  std::string replayLine =
      "# Replay it headless: PCSIM_SCRIPT=joymon.script " + pctest::demoPath("joymon").string() + " 1\n";
  ASSERT_NE(script.find(replayLine), std::string::npos) << script;
  ProcessOptions replayed;
  replayed.arguments = {"sh", "-c", replayLine.substr(std::string("# Replay it headless: ").size())};
  replayed.unsetVariables = {"PCSIM_SAVE_RUN", "PCSIM_REPLAY", "DISPLAY"};
  replayed.workingFolder = folder;
  CommandResult result = runCommand(replayed);
  EXPECT_EQ(result.exitStatus, 1) << result.output;
  EXPECT_TRUE(std::filesystem::exists(folder / "exit.json"));
  EXPECT_NE(readWholeFile(folder / "exit.json").find("\"exitStatus\": 1"), std::string::npos);
  std::filesystem::remove_all(folder);
}

// In the terminal: the demo in a tmux pane, its picture as symbols, the pane's mouse
// as joystick A.
class SavedRunPaneTest : public PaneTest {
 protected:
  void startInPane(const std::string& demo, const std::vector<std::string>& arguments = {}) {
    std::string run = "'" + pctest::demoPath(demo).string() + "'";
    for (const std::string& argument : arguments) run += " " + argument;
    startPaneScript("export PCSIM_SAVE_RUN=whole.script PCSIM_TERMINAL_GRAPHICS=symbols\n",
                    run + " 2> demo.err\nstatus=$?\n");
  }
  // Whether the pane shows something else after the bytes have been sent than before.
  bool paneChangesAfter(const std::string& bytes) {
    std::string before = tmux_->screenWithColours();
    if (!bytes.empty()) tmux_->sendBytes(bytes);
    return pctest::eventually([&] { return tmux_->screenWithColours() != before; });
  }
  bool paneShows(const std::string& line) {
    return pctest::eventually([&] {
      std::vector<std::string> screen = tmux_->screenLines();
      return std::find(screen.begin(), screen.end(), line) != screen.end();
    });
  }
  bool mouseReported() {
    return pctest::eventually([&] { return tmux_->paneFormat("#{mouse_any_flag}#{mouse_sgr_flag}") == "11"; });
  }
  bool fileAppears(const std::string& name) {
    return pctest::eventually([&] { return std::filesystem::exists(folder_ / name); });
  }
  void expectReplays(const std::string& demo, const std::string& script, int status,
                     const std::vector<std::string>& arguments = {}) {
    auto run = replay(demo, folder_ / script, arguments);
    EXPECT_EQ(run.exitStatus, status) << run.standardError << readWholeFile(folder_ / script);
    EXPECT_EQ(run.standardError.find("went another way"), std::string::npos) << run.standardError;
  }
};

// An SGR mouse report at a cell (1-based): code 35 a move, 0 and 2 the left and right
// button.
std::string mouseReport(int code, int column, int row, bool released = false) {
  return "\x1b[<" + std::to_string(code) + ";" + std::to_string(column) + ";" + std::to_string(row) +
         (released ? "m" : "M");
}

TEST_F(SavedRunPaneTest, PortbitsSpinningInTheTerminalReplaysExactly) {
  startInPane("portbits");
  ASSERT_TRUE(paneShows("         Port 201h status bits:")) << demoErrors();
  tmux_->sendKeys("C-F6");
  ASSERT_TRUE(fileAppears("portbits-1.script")) << demoErrors();
  tmux_->sendKeys("x");
  std::optional<int> status = waitForExitStatus();
  ASSERT_TRUE(status) << "portbits still runs after a key";
  EXPECT_EQ(*status, 0) << demoErrors();
  expectReplays("portbits", "whole.script", 0);
  expectReplays("portbits", "portbits-1.script", 124);
}

TEST_F(SavedRunPaneTest, PrimdirectSavedWhilePausedInTheTerminalReplaysExactly) {
  startInPane("primdirect");
  ASSERT_TRUE(pctest::eventually([&] { return tmux_->paneFormat("#{alternate_on}") == "1"; })) << demoErrors();
  ASSERT_TRUE(paneChangesAfter("")) << demoErrors();
  // Ctrl+F2 pauses in a terminal (which sends nothing for Pause), and goes on.
  tmux_->sendKeys("C-F2");
  ASSERT_TRUE(pctest::eventually([&] { return demoErrors().find("paused") != std::string::npos; })) << demoErrors();
  tmux_->sendKeys("C-F6");
  ASSERT_TRUE(fileAppears("primdirect-1.script")) << demoErrors();
  tmux_->sendKeys("C-F2");
  ASSERT_TRUE(paneChangesAfter("")) << demoErrors();
  for (int key = 0; key < 3; ++key) {
    tmux_->sendKeys("Space");
    if (key < 2) {
      ASSERT_TRUE(paneChangesAfter("")) << demoErrors();
    }
  }
  std::optional<int> status = waitForExitStatus();
  ASSERT_TRUE(status) << "primdirect still runs after three keys";
  EXPECT_EQ(*status, 0) << demoErrors();
  expectReplays("primdirect", "whole.script", 0);
  expectReplays("primdirect", "primdirect-1.script", 124);
}

TEST_F(SavedRunPaneTest, ASignalWhileRecordingInTheTerminalSavesTheWholeRunWithItsEnd) {
  startInPane("portbits");
  ASSERT_TRUE(paneShows("         Port 201h status bits:")) << demoErrors();
  tmux_->sendKeys("C-M-S-F5");
  ASSERT_TRUE(pctest::eventually([&] { return demoErrors().find("recording portbits-1.gif") != std::string::npos; }))
      << demoErrors();
  std::optional<pid_t> demo = demoPid("portbits");
  ASSERT_TRUE(demo.has_value()) << "portbits is not found under the pane's shell";
  kill(*demo, SIGTERM);
  std::optional<int> status = waitForExitStatus();
  ASSERT_TRUE(status) << "portbits still runs after SIGTERM";
  EXPECT_EQ(*status, 128 + SIGTERM) << demoErrors();
  std::string script = readWholeFile(folder_ / "whole.script");
  EXPECT_NE(script.find("(ended by signal 15) with status 143"), std::string::npos) << script;
  EXPECT_NE(script.find("\nend 143\n"), std::string::npos) << script;
  expectReplays("portbits", "whole.script", 128 + SIGTERM);
  EXPECT_EQ(pctest::readGif(folder_ / "portbits-1.gif").error, "");
}

TEST_F(SavedRunPaneTest, BallInTheTerminalReplaysExactly) {
  startInPane("ball");
  ASSERT_TRUE(pctest::eventually([&] { return tmux_->paneFormat("#{alternate_on}") == "1"; })) << demoErrors();
  tmux_->sendKeys("Space");
  ASSERT_TRUE(paneChangesAfter("")) << demoErrors();
  ASSERT_TRUE(paneChangesAfter("")) << demoErrors();
  tmux_->sendKeys("Space");
  std::optional<int> status = waitForExitStatus();
  ASSERT_TRUE(status) << "ball still runs after two keys";
  EXPECT_EQ(*status, 0) << demoErrors();
  expectReplays("ball", "whole.script", 0);

  // A `record` line at its top makes the GIF of the run, and the run stays exact.
  std::string script = readWholeFile(folder_ / "whole.script");
  script.insert(script.find("exact\n") + 6, "record run\n");
  std::ofstream(folder_ / "recorded.script") << script;
  auto recorded = replay("ball", folder_ / "recorded.script");
  EXPECT_EQ(recorded.exitStatus, 0) << recorded.standardError;
  EXPECT_EQ(recorded.standardError, "");
  pctest::Gif gif = pctest::readGif(recorded.folder / "run.gif");
  EXPECT_EQ(gif.error, "");
  EXPECT_EQ(gif.width, 320);
  EXPECT_GT(gif.frames.size(), 2u);
}

TEST_F(SavedRunPaneTest, JoysketchDrawnWithTheTerminalsMouseReplaysExactly) {
  startInPane("joysketch");
  ASSERT_TRUE(mouseReported()) << demoErrors();
  for (int column = 20; column <= 40; column += 4) {
    ASSERT_TRUE(paneChangesAfter(mouseReport(35, column, 10 + column / 4)))
        << "column " << column << "; " << demoErrors();
  }
  tmux_->sendBytes(mouseReport(0, 40, 20) + mouseReport(0, 40, 20, true));  // a quick click: the next colour
  ASSERT_TRUE(paneChangesAfter(mouseReport(35, 50, 5))) << demoErrors();
  tmux_->sendBytes(mouseReport(2, 50, 5) + mouseReport(2, 50, 5, true));
  std::optional<int> status = waitForExitStatus();
  ASSERT_TRUE(status) << "joysketch still runs after a right click";
  EXPECT_EQ(*status, 0) << demoErrors();
  std::string script = readWholeFile(folder_ / "whole.script");
  EXPECT_NE(script.find("press A1\n"), std::string::npos) << script;
  expectReplays("joysketch", "whole.script", 0);
}

// joymon reads joystick A through the BIOS, or with the argument 1 by timing the port
// in a loop of its own.
class SavedJoymonTest : public SavedRunPaneTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(SavedJoymonTest, TheMouseAsJoystickAReplaysExactlyByEitherMethod) {
  std::vector<std::string> arguments;
  if (*GetParam() != '\0') arguments.push_back(GetParam());
  startInPane("joymon", arguments);
  ASSERT_TRUE(mouseReported()) << demoErrors();
  for (auto [column, row] : {std::pair{1, 1}, std::pair{80, 25}, std::pair{30, 12}}) {
    ASSERT_TRUE(paneChangesAfter(mouseReport(35, column, row))) << column << "," << row << "; " << demoErrors();
  }
  tmux_->sendBytes(mouseReport(0, 30, 12));
  ASSERT_TRUE(paneShows("Button 1 on Joystick A pressed.")) << demoErrors();
  tmux_->sendBytes(mouseReport(0, 30, 12, true));
  tmux_->sendKeys("x");
  std::optional<int> status = waitForExitStatus();
  ASSERT_TRUE(status) << "joymon still runs after a key";
  EXPECT_EQ(*status, 0) << demoErrors();
  expectReplays("joymon", "whole.script", 0, arguments);
}

INSTANTIATE_TEST_SUITE_P(Methods, SavedJoymonTest, ::testing::Values("", "1"),
                         [](const auto& info) { return std::string(*info.param == '\0' ? "Bios" : "Port"); });

}  // namespace
}  // namespace hosttest
