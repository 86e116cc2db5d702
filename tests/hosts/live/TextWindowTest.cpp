// Text demos started as from a desktop's launcher, with neither standard input nor
// standard output a terminal, on a real X display (Xvfb), bare and under a window
// manager (openbox): the window opens at the start and shows the text screen as the
// headless run draws it, the mouse is joystick A from the demo's first reading, and a
// key typed through the X server ends the demo as in a terminal; a demo that ends by
// itself leaves its window open on its last screen until a key.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "hosts/window/OnScreenDisplay.hpp"
#include "hosts/window/OnScreenDrawing.hpp"
#include "tests/hosts/live/WindowFixture.hpp"
#include "tests/support/ProcessTable.hpp"
#include "tests/support/ScriptRun.hpp"
#include "tests/support/Waiting.hpp"

namespace hosttest {
namespace {

struct Desktop {
  const char* name;
  bool windowManager;
};

void PrintTo(const Desktop& desktop, std::ostream* out) { *out << desktop.name; }

class TextWindowTest : public WindowFixture, public ::testing::WithParamInterface<Desktop> {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    if (HasFatalFailure() || IsSkipped() || !GetParam().windowManager) return;
    if (!programInstalled("openbox")) GTEST_SKIP() << "openbox is not installed";
    ASSERT_TRUE(startWindowManager()) << "openbox did not come up: " << readWholeFile(folder_ / "openbox.err");
  }

  // Waits until the demo's window shows expected; a difference is told and the picture
  // kept for a person to look at.
  // Ends the demo with a key in its window: status 0, nothing told, nothing left.
  void endWithAKey(unsigned long window, const std::string& name) {
    x_->pressKeys(window, {"x"});
    std::optional<int> status = demo_->waitForExit(20s);
    ASSERT_TRUE(status.has_value()) << name << " still runs after a key in its window";
    EXPECT_EQ(*status, 0) << demoErrors(name);
    EXPECT_EQ(demoErrors(name), "");
    std::vector<pid_t> leftBehind = pctest::childrenOf(getpid());
    std::erase(leftBehind, display_->pid());
    if (windowManager_ != nullptr) std::erase(leftBehind, windowManager_->pid());
    EXPECT_TRUE(leftBehind.empty()) << leftBehind.size() << " processes left behind";
  }
};

TEST_P(TextWindowTest, PortbitsShowsItsChartInAWindowAndEndsOnAKey) {
  auto headless = pctest::runDemo("portbits", "wait 10ms\nsnap portbits\nkey x\n");
  ASSERT_EQ(headless.exitStatus, 0) << headless.standardError;
  pctest::Snapshot shot = headless.snapshot("portbits");
  ASSERT_EQ(shot.imageWidth, 640);
  ASSERT_EQ(shot.imageHeight, 200);

  prctl(PR_SET_CHILD_SUBREAPER, 1);
  startDemo("portbits");
  auto window = waitForWindow("portbits");
  ASSERT_TRUE(window.has_value()) << "no window titled portbits; " << demoErrors("portbits");
  EXPECT_EQ(comesToShow(*window, scaledPicture(shot)), "") << demoErrors("portbits");
  endWithAKey(*window, "portbits");
  prctl(PR_SET_CHILD_SUBREAPER, 0);
}

// joymon ends with status 1 where it finds no joystick A; in its window the mouse is
// joystick A from its first reading, and the pointer at the window's top right corner
// is the stick pushed right and up.
TEST_P(TextWindowTest, JoymonReadsTheWindowsMouseAsJoystickA) {
  auto headless = pctest::runDemo("joymon", "stick A 1 0\nwait 10ms\nsnap joymon\nkey x\n");
  ASSERT_EQ(headless.exitStatus, 0) << headless.standardError;
  pctest::Snapshot shot = headless.snapshot("joymon");
  ASSERT_EQ(shot.textRow(1).substr(0, 25), "Joystick A - X Axis = 319");

  prctl(PR_SET_CHILD_SUBREAPER, 1);
  startDemo("joymon");
  auto window = waitForWindow("joymon");
  ASSERT_TRUE(window.has_value()) << "no window titled joymon; " << demoErrors("joymon");
  x_->movePointer(*window, windowWidth - 1, 0);
  EXPECT_EQ(comesToShow(*window, scaledPicture(shot)), "") << demoErrors("joymon");
  endWithAKey(*window, "joymon");
  prctl(PR_SET_CHILD_SUBREAPER, 0);
}

// joysnap tells one reading and ends by itself: its window stays on what it told, with
// a line that says so, until a key.
TEST_P(TextWindowTest, ADemoThatEndsByItselfLeavesItsWindowOpenUntilAKey) {
  auto headless = pctest::runDemo("joysnap", "");
  ASSERT_EQ(headless.exitStatus, 0) << headless.standardError;
  WindowPicture expected = scaledPicture(headless.snapshot("exit"));
  pc::OnScreenDisplay osd;
  osd.showLastingMessage("joysnap ended with status 0: any key closes the window");
  pc::drawOnScreenDisplay(osd, pc::OnScreenDisplay::Clock::now(), {0, 0, windowWidth, windowHeight},
                          expected.pixels.data(), windowWidth * int(sizeof(uint32_t)));

  prctl(PR_SET_CHILD_SUBREAPER, 1);
  startDemo("joysnap");
  auto window = waitForWindow("joysnap");
  ASSERT_TRUE(window.has_value()) << "no window titled joysnap; " << demoErrors("joysnap");
  EXPECT_EQ(comesToShow(*window, expected), "") << demoErrors("joysnap");
  EXPECT_FALSE(demo_->waitForExit(0ms).has_value()) << "joysnap's window closed by itself";
  endWithAKey(*window, "joysnap");
  prctl(PR_SET_CHILD_SUBREAPER, 0);
}

INSTANTIATE_TEST_SUITE_P(Desktops, TextWindowTest,
                         ::testing::Values(Desktop{"Bare", false}, Desktop{"UnderOpenbox", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hosttest
