// The interactive host in the test's own process, on devices of the test's own: the
// hotkeys do what they say (files, title, pause, full screen), the screen goes to the
// place its mode calls for and is shown again only when it changed or the place asks,
// and a closed window ends the run as the user's choice. The devices' own choice of a
// place is OutputChoice's, tested in a table.

#include <gtest/gtest.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <set>

#include "hosts/interactive/InteractiveHost.hpp"
#include "hosts/interactive/OutputChoice.hpp"
#include "machine/Machine.hpp"
#include "platform/Host.hpp"
#include "tests/support/FreshMachine.hpp"
#include "tests/support/ScriptRun.hpp"
#include "tests/support/Waiting.hpp"

namespace {

using pc::Hotkey;

// Showing clears the wish to be redrawn, so one request is met by one show and the tests can
// compare exact counts.
struct CountingOutput : pc::PictureOutput {
  int shown = 0;
  int left = 0;
  bool redraw = false;
  void show(const pc::Machine&) override {
    ++shown;
    redraw = false;
  }
  bool needsRedraw() const override { return redraw; }
  void leave() override { ++left; }
};

// Stands in for window, terminal and keyboard: hotkeys come from a queue that the test fills, and
// what the host asks for is written down in plain fields. Opening graphics is what moves the
// output from text to window.
struct TestDevices : pc::LiveDevices {
  CountingOutput window;
  CountingOutput text;
  bool graphicsOpen = false;
  std::string title;
  std::vector<std::string> told;
  std::deque<Hotkey> hotkeys;
  bool fullscreen = false;
  bool windowClosed = false;

  bool openTextWindow(const std::string&) override { return false; }
  bool openGraphics(const std::string& openTitle) override {
    graphicsOpen = true;
    title = openTitle;
    return true;
  }
  // At 1000 frames a second a frame is due every millisecond, so the delays of 1 or 2 ms in these
  // tests are long enough to reach the next one.
  int framesPerSecond() const override { return 1000; }
  pc::PictureOutput* outputFor(const pc::Machine&) override { return graphicsOpen ? &window : &text; }
  // At most one hotkey is handed over per call, so keys queued together still take effect one
  // after another. The status lines are noted first, before the new key can change them; during a
  // pause this is the test's one chance to see them, as the demo's call has not returned.
  void takeInput(pc::KeyboardBuffer&, TimePoint, std::vector<Hotkey>& taken) override {
    for (const pc::OsdLine& line : osd.statusLines()) statusesSeen.insert(line.text);
    if (hotkeys.empty()) return;
    taken.push_back(hotkeys.front());
    hotkeys.pop_front();
  }
  std::array<pc::StickReading, 2> sticks(uint64_t) override { return {}; }
  void addWakeDescriptors(std::vector<int>&) const override {}
  bool closed() const override { return windowClosed; }
  bool keysCanArrive() const override { return true; }
  bool showsWindow() const override { return graphicsOpen; }
  void setTitle(const std::string& newTitle) override { title = newTitle; }
  void toggleFullscreen() override { fullscreen = !fullscreen; }
  void tell(const std::string& line) override { told.push_back(line); }
  bool tellsBelowPicture() const override { return false; }
  pc::OnScreenDisplay& onScreenDisplay() override { return osd; }
  void close() override {}

  pc::OnScreenDisplay osd;
  std::set<std::string> statusesSeen;  // by takeInput
};

// Each test gets a host of its own, so the numbers in the names of saved files start again from 1.
class InteractiveHostTest : public pctest::FreshMachineTest {
 protected:
  // The host saves under plain names such as demo-1.png, which land in the current folder. That is
  // why the process moves into a fresh one before the host starts.
  void SetUp() override {
    FreshMachineTest::SetUp();
    folder_ = pctest::freshFolder();
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
    auto devices = std::make_unique<TestDevices>();
    // The host takes ownership of the devices, so the plain pointer is kept before the move. It is
    // good until host_ is reset.
    devices_ = devices.get();
    host_ =
        std::make_unique<pc::InteractiveHost>(pc::machine(), pc::lentPolls, "demo", std::vector<std::string>{"demo"},
                                              pc::InteractiveHost::RunFiles{}, std::move(devices));
    pc::setHost(host_.get());
    host_->start();
  }
  // The order matters: the host is taken out of use before it is destroyed, so that no global
  // pointer to it is left over, and the process leaves the folder before the folder is removed.
  void TearDown() override {
    pc::setHost(nullptr);
    host_.reset();
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(folder_);
  }
  // Hands the host a hotkey, and lets the demo poll until it has been taken in.
  void press(Hotkey hotkey) {
    // An empty queue shows that the key was taken, not that its file is written, so a test that
    // wants the file goes on to call fileAppears. A failed ASSERT here leaves this helper but not
    // the test that called it.
    devices_->hotkeys.push_back(hotkey);
    ASSERT_TRUE(pctest::eventually([&] {
      host_->delay(1);
      return devices_->hotkeys.empty();
    }));
  }
  // Waiting goes through the host's delay, so the run keeps going while the file is awaited. It is
  // the file's existence that is checked, not its contents.
  bool fileAppears(const std::string& name) {
    return pctest::eventually([&] {
      host_->delay(1);
      return std::filesystem::exists(folder_ / name);
    });
  }

  std::filesystem::path folder_;
  std::filesystem::path previous_;
  TestDevices* devices_ = nullptr;
  std::unique_ptr<pc::InteractiveHost> host_;
};

// Screenshots, saved runs and recordings share one counter, hence 1, 2 and 3 with different
// endings. The second press of record stops and saves, and the title returns to the plain name.
TEST_F(InteractiveHostTest, EachHotkeyDoesWhatItSays) {
  ASSERT_TRUE(host_->openGraphics());
  EXPECT_EQ(devices_->title, "demo");
  press(Hotkey::screenshot);
  EXPECT_TRUE(fileAppears("demo-1.png"));
  press(Hotkey::saveRun);
  EXPECT_TRUE(fileAppears("demo-2.script"));
  press(Hotkey::record);
  EXPECT_EQ(devices_->title, "demo - recording demo-3.gif");
  press(Hotkey::record);
  EXPECT_TRUE(fileAppears("demo-3.gif"));
  EXPECT_EQ(devices_->title, "demo");
  press(Hotkey::toggleFullscreen);
  EXPECT_TRUE(devices_->fullscreen);
  press(Hotkey::help);
  EXPECT_EQ(devices_->title, std::string("demo - ") + pc::hotkeySummary);
  press(Hotkey::help);
  EXPECT_EQ(devices_->title, "demo");
  // The whole list is compared, so it also shows what says nothing: switching to full screen and
  // closing the help.
  EXPECT_EQ(devices_->told, (std::vector<std::string>{
                                "demo: screenshot saved as demo-1.png", "demo: run saved as demo-2.script",
                                "demo: recording demo-3.gif (Ctrl+Shift+F5 stops it)",
                                "demo: recording saved as demo-3.gif", std::string("demo: ") + pc::hotkeySummary}));
}

TEST_F(InteractiveHostTest, PauseHoldsTheDemoInItsCallUntilPressedAgain) {
  // The empty key between the two gives the pause one round in which nothing is pressed, so it
  // must hold by itself and not just until the next input.
  devices_->hotkeys = {Hotkey::pause, Hotkey::none, Hotkey::pause};
  ASSERT_TRUE(pctest::eventually([&] {
    host_->delay(1);
    // The loop stops at the first call that took any key. Had that call returned while paused, two
    // keys would be left, so finding none shows that it lasted until the second pause.
    return devices_->hotkeys.size() < 3;
  }));
  // The call that took in the pause returned only once the pause had ended.
  EXPECT_TRUE(devices_->hotkeys.empty());
  EXPECT_EQ(devices_->told,
            (std::vector<std::string>{"demo: paused (Pause or Ctrl+F2 goes on)", "demo: running again"}));
  EXPECT_EQ(devices_->title, "demo");
}

TEST_F(InteractiveHostTest, TheScreenIsShownWhereItsModeGoesAndAgainOnlyWhenItChangedOrThePlaceAsks) {
  // Text mode before graphics: the terminal's text.
  ASSERT_TRUE(pctest::eventually([&] {
    // The conditions ask for an exact count, so a screen shown twice within one call misses its
    // number and the wait fails.
    host_->pollInput();
    return devices_->text.shown == 1;
  }));
  ASSERT_TRUE(host_->openGraphics());
  pc::machine().vga.mode = pc::graphicsMode;
  pc::machine().vga.videoWindow[0] = 1;
  ASSERT_TRUE(pctest::eventually([&] {
    host_->delay(2);
    return devices_->window.shown == 1;
  }));
  // These delays add up to 40 ms, about 40 frames at the rate given by the devices, so needless
  // drawing would have time to show in the count.
  for (int i = 0; i < 20; ++i) host_->delay(2);
  EXPECT_EQ(devices_->window.shown, 1) << "an unchanged screen is not drawn again";
  // The picture is the same as before; the request alone must bring one more show, and that show
  // clears it.
  devices_->window.redraw = true;
  ASSERT_TRUE(pctest::eventually([&] {
    host_->delay(2);
    return devices_->window.shown == 2;
  }));
  pc::machine().vga.videoWindow[1] = 2;
  ASSERT_TRUE(pctest::eventually([&] {
    host_->delay(2);
    return devices_->window.shown == 3;
  }));
}

// The end of the run comes out of delay as an exception that carries the exit status. The loop is
// bounded so that a host which misses the closed window fails the test instead of hanging it.
TEST_F(InteractiveHostTest, AClosedWindowEndsTheRunAsTheUsersChoice) {
  devices_->windowClosed = true;
  try {
    for (int i = 0; i < 100; ++i) host_->delay(1);
    FAIL() << "the run goes on after its window was closed";
  } catch (const pc::RunStopped& stopped) {
    EXPECT_EQ(stopped.exitStatus, pc::InteractiveHost::windowClosedStatus);
  }
}

// What the title and the lines tell, the on-screen display shows: the standing states
// as status lines, the outcomes as its message, the help as its panel.
TEST_F(InteractiveHostTest, TheOnScreenDisplayFollowsTheRun) {
  ASSERT_TRUE(host_->openGraphics());
  pc::OnScreenDisplay& osd = devices_->osd;
  // The demo is held in the call that takes the pause in until the second one.
  devices_->hotkeys = {Hotkey::pause, Hotkey::none, Hotkey::pause};
  // All three keys are used up in here, and by then the pause is over. The set filled by takeInput
  // is what still tells which status stood meanwhile, once however often it was seen.
  ASSERT_TRUE(pctest::eventually([&] {
    host_->delay(1);
    return devices_->hotkeys.empty();
  }));
  EXPECT_EQ(devices_->statusesSeen, std::set<std::string>{"paused (Pause or Ctrl+F2 goes on)"});
  EXPECT_TRUE(osd.statusLines().empty());

  press(Hotkey::record);
  EXPECT_EQ(osd.statusLines(),
            (std::vector<pc::OsdLine>{{"recording demo-1.gif (Ctrl+Shift+F5 stops it)", pc::OsdTone::info}}));
  press(Hotkey::record);
  EXPECT_TRUE(fileAppears("demo-1.gif"));
  EXPECT_TRUE(osd.statusLines().empty());
  // A message is asked for at a given time, so the clock is read after the file has appeared and
  // the outcome is known.
  auto now = pc::OnScreenDisplay::Clock::now();
  EXPECT_EQ(osd.messageAt(now), (pc::OsdLine{"recording saved as demo-1.gif", pc::OsdTone::info}));
  press(Hotkey::screenshot);
  EXPECT_TRUE(fileAppears("demo-2.png"));
  EXPECT_EQ(osd.messageAt(pc::OnScreenDisplay::Clock::now()).text, "screenshot saved as demo-2.png");

  // The panel's text is the test's own; the hotkey then switches the panel on and, pressed again,
  // off.
  osd.setHelp({"help"});
  press(Hotkey::help);
  EXPECT_TRUE(osd.helpShown());
  press(Hotkey::help);
  EXPECT_FALSE(osd.helpShown());
}

// The current folder is removed from under the process, so a file with a relative name cannot be
// created there. The message is read with no further wait, as the failure is already shown when
// press returns.
TEST_F(InteractiveHostTest, AFailedScreenshotIsAnErrorOnTheOnScreenDisplay) {
  std::filesystem::remove_all(folder_);
  press(Hotkey::screenshot);
  pc::OsdLine message = devices_->osd.messageAt(pc::OnScreenDisplay::Clock::now());
  EXPECT_TRUE(message.text.starts_with("no screenshot: ")) << message.text;
  EXPECT_EQ(message.tone, pc::OsdTone::error);
  // Puts the folder back for TearDown to remove.
  std::filesystem::create_directory(folder_);
}

// Has the same status as a closed window, so whoever reads the exit status sees one outcome for
// both ways to leave.
TEST_F(InteractiveHostTest, TheQuitKeyEndsTheRunAsClosingTheWindowDoes) {
  devices_->hotkeys = {Hotkey::quit};
  try {
    for (int i = 0; i < 100; ++i) host_->delay(1);
    FAIL() << "the run goes on after the quit key";
  } catch (const pc::RunStopped& stopped) {
    EXPECT_EQ(stopped.exitStatus, pc::InteractiveHost::windowClosedStatus);
  }
}

// A window takes every mode in the table; the terminal's picture is used in mode 13h and gives way
// to the text in mode 03h. With no place at all the answer is null, which a caller has to expect.
TEST(OutputChoiceTest, TheWindowElseTheTerminalPictureInModeThirteenHElseTheTerminalsText) {
  CountingOutput window;
  CountingOutput picture;
  CountingOutput text;
  struct Case {
    const char* what;
    pc::OutputPlaces places;
    uint8_t mode;
    pc::PictureOutput* expected;
  };
  const Case cases[] = {
      {"a window, in mode 13h", {&window, &picture, &text}, 0x13, &window},
      {"a window, in text mode", {&window, &picture, &text}, 0x03, &window},
      {"the terminal picture, in mode 13h", {nullptr, &picture, &text}, 0x13, &picture},
      {"the terminal picture, in text mode", {nullptr, &picture, &text}, 0x03, &text},
      {"only the terminal's text, in mode 13h", {nullptr, nullptr, &text}, 0x13, &text},
      {"nowhere", {nullptr, nullptr, nullptr}, 0x13, nullptr},
  };
  for (const Case& c : cases) {
    // A new choice for each row, since it remembers the place it gave last and would tell that one
    // to leave.
    pc::OutputChoice choice;
    EXPECT_EQ(choice.placeFor(c.places, c.mode), c.expected) << c.what;
  }
}

// Leaving is told on a change of place, not on each call: the two calls in mode 13h tell nobody,
// the first in 03h tells the picture and the second adds nothing. Going back to 13h then tells the
// text, so the rule holds in both directions.
TEST(OutputChoiceTest, ThePlaceLeftForAnotherIsToldSoOnce) {
  CountingOutput picture;
  CountingOutput text;
  pc::OutputChoice choice;
  choice.placeFor({nullptr, &picture, &text}, 0x13);
  choice.placeFor({nullptr, &picture, &text}, 0x13);
  EXPECT_EQ(picture.left, 0);
  choice.placeFor({nullptr, &picture, &text}, 0x03);
  choice.placeFor({nullptr, &picture, &text}, 0x03);
  EXPECT_EQ(picture.left, 1);
  EXPECT_EQ(text.left, 0);
  choice.placeFor({nullptr, &picture, &text}, 0x13);
  EXPECT_EQ(text.left, 1);
}

}  // namespace
