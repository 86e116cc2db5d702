// Mode 13h as kitty graphics images in a real kitty (Debian's, on an X display of the
// test's own, drawing with Mesa's software renderer): the host finds kitty's protocol in
// its answers by itself, and a moving ball is never captured black, over 40 captures of
// the window (kitty drops an image as soon as its id is sent again, so a picture sent
// under one id showed black while each frame uploaded); the rectangles sent as the ball
// moves leave one ball; and kitty logs no parse error of what the host sent.

#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <memory>
#include <string>

#include "tests/hosts/live/ChildProcess.hpp"
#include "tests/hosts/live/PaneColours.hpp"
#include "tests/hosts/live/VirtualDisplay.hpp"
#include "tests/hosts/live/XClient.hpp"
#include "tests/support/ScriptRun.hpp"
#include "tests/support/Waiting.hpp"

namespace hosttest {
namespace {

using pctest::eventually;

constexpr char title[] = "pcsim-kitty";

// The window's pixels that are not black: kitty's background is black, and so is most
// of ball's screen; its 150 coloured dots and the yellow ball are not.
int litPixels(const WindowPicture& picture) {
  int lit = 0;
  for (uint32_t pixel : picture.pixels) lit += colourFamily(pixel) != 0 ? 1 : 0;
  return lit;
}

TEST(KittyTest, AMovingBallIsNeverCapturedBlack) {
  if (!programInstalled("Xvfb") || !programInstalled("kitty")) GTEST_SKIP() << "Xvfb or kitty is not installed";
  std::filesystem::path folder = pctest::freshFolder();
  VirtualDisplay display(folder);
  ASSERT_TRUE(display.ready()) << "Xvfb did not start: " << readWholeFile(folder / "xvfb.log");
  XClient x(display.name());
  ASSERT_TRUE(x.connected());
  // The demo has no display of its own.
  std::ofstream(folder / "term.sh") << "unset PCSIM_SCRIPT PCSIM_OUT WAYLAND_DISPLAY DISPLAY PCSIM_TERMINAL_GRAPHICS\n"
                                    << "PCSIM_DISPLAY=terminal '" << pctest::demoPath("ball").string()
                                    << "' 2> demo.err\n"
                                    << "echo $? > status.tmp && mv status.tmp status.txt\n"
                                    << "exec sleep 600\n";
  ProcessOptions options;
  options.arguments = {"kitty",
                       "--config",
                       "NONE",
                       "-o",
                       "font_size=10",
                       "-o",
                       "remember_window_size=no",
                       "-T",
                       title,
                       "sh",
                       (folder / "term.sh").string()};
  options.setVariables = {{"DISPLAY", display.name()}, {"LIBGL_ALWAYS_SOFTWARE", "1"}};
  options.unsetVariables = {"KITTY_WINDOW_ID", "TMUX"};
  options.workingFolder = folder;
  options.errorFile = folder / "kitty.err";
  ChildProcess kitty(options);
  std::optional<unsigned long> window;
  ASSERT_TRUE(eventually([&] {
    window = x.findWindow(title);
    return window.has_value();
  })) << "no kitty window; "
      << readWholeFile(folder / "kitty.err");
  std::optional<WindowPicture> shown;
  ASSERT_TRUE(eventually([&] {
    shown = x.picture(*window);
    return shown && litPixels(*shown) > 200;
  })) << "no picture in kitty; "
      << readWholeFile(folder / "demo.err");
  // The first key starts the ball: typed as a user does, through the X server's input
  // (XTest), into kitty with the focus.
  ProcessOptions typing;
  typing.setVariables = {{"DISPLAY", display.name()}};
  typing.arguments = {"xdotool", "windowfocus", "--sync", std::to_string(*window), "key", "a"};
  ASSERT_EQ(runCommand(typing).exitStatus, 0);
  WindowPicture still = *shown;
  ASSERT_TRUE(eventually([&] {
    shown = x.picture(*window);
    return shown && shown->pixels != still.pixels;
  })) << "the ball does not move";
  int black = 0;
  for (int capture = 0; capture < 40; ++capture) {
    shown = x.picture(*window);
    ASSERT_TRUE(shown.has_value());
    if (litPixels(*shown) <= 200) ++black;
  }
  EXPECT_EQ(black, 0) << "captures of the moving ball that were black";
  // The ball is one ball, where it moved to: the rectangles sent of it as it moves
  // (edits of the image shown) leave no trail and lose nothing.
  int yellow = 0;
  for (uint32_t pixel : shown->pixels) yellow += colourFamily(pixel) == 6 ? 1 : 0;
  int scale = shown->width / 320;  // kitty shows each of the screen's pixels this wide at least
  EXPECT_GT(yellow, 60 * scale * scale) << "the ball is gone";
  EXPECT_LT(yellow, 200 * (scale + 1) * (scale + 1)) << "the ball leaves a trail";
  typing.arguments = {"xdotool", "windowfocus", "--sync", std::to_string(*window), "key", "q"};
  ASSERT_EQ(runCommand(typing).exitStatus, 0);
  ASSERT_TRUE(eventually([&] { return std::filesystem::exists(folder / "status.txt"); })) << "ball still runs";
  EXPECT_EQ(readWholeFile(folder / "status.txt"), "0\n");
  // Nothing the host sent (its questions, its pictures, the giving back) is a fault to
  // kitty, which logs each as a parse error: its log is whole once it has ended.
  kitty.sendSignal(SIGTERM);
  EXPECT_TRUE(kitty.waitForExit(5s).has_value()) << "kitty still runs";
  EXPECT_EQ(readWholeFile(folder / "kitty.err").find("PARSE ERROR"), std::string::npos)
      << readWholeFile(folder / "kitty.err");
  if (!HasFailure()) std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace hosttest
