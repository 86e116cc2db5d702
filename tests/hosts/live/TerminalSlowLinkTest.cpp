// The terminal picture over a slow link with deep buffers (as over ssh at 16 KB/s):
// the test reads everything the demo writes at once, as sshd does, and lets it through
// to the terminal it plays at 16 KB a second, answering the device attributes once
// they have passed. However fast the demo draws, at most one frame is on its way: what
// waits in the link never grows past about a frame, so the end key shows within a
// frame's time, and no answer arrives after the end, where it would reach the shell. The figures (bytes in the link,
// frames, the end's lag) are printed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>

#include "tests/support/Waiting.hpp"
#include "tests/hosts/live/ChildProcess.hpp"
#include "tests/hosts/live/FakeTerminal.hpp"
#include "tests/support/ScriptRun.hpp"

namespace hosttest {
namespace {

using pctest::eventually;

using Clock = std::chrono::steady_clock;

constexpr double bytesPerSecond = 16384;
constexpr char sixelStart[] = "\x1bP";

// The frames among what was shown (each a sixel image), and the largest: the bytes
// from the start of one image to the next.
std::pair<size_t, size_t> framesIn(const std::string& shown) {
  size_t frames = 0;
  size_t largest = 0;
  size_t from = shown.find(sixelStart);
  while (from != std::string::npos) {
    ++frames;
    size_t next = shown.find(sixelStart, from + 1);
    largest = std::max(largest, (next == std::string::npos ? shown.size() : next) - from);
    from = next;
  }
  return {frames, largest};
}

TEST(TerminalSlowLinkTest, AtMostOneFrameIsOnItsWay) {
  FakeTerminalOptions options;
  options.arguments = {pctest::demoPath("ball").string()};
  options.variables = {{"PCSIM_DISPLAY", "terminal"}, {"TERM", "xterm-256color"}, {"PCSIM_TERMINAL_GRAPHICS", "sixel"}};
  FakeTerminal terminal(options);
  Clock::time_point start = Clock::now();
  auto pumpAtRate = [&] {
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    size_t allowed = size_t(seconds * bytesPerSecond);
    terminal.pump(allowed > terminal.shown().size() ? allowed - terminal.shown().size() : 0);
  };
  ASSERT_TRUE(eventually([&] {
    pumpAtRate();
    return terminal.shown().find(sixelStart) != std::string::npos;
  })) << "no first frame";
  terminal.type("a");  // the ball moves
  size_t mostQueued = 0;
  Clock::time_point moving = Clock::now();
  while (Clock::now() - moving < 6s) {
    pumpAtRate();
    mostQueued = std::max(mostQueued, terminal.queued());
    std::this_thread::sleep_for(5ms);
  }
  size_t queuedAtKey = terminal.queued();
  Clock::time_point keyAt = Clock::now();
  terminal.type("q");
  ASSERT_TRUE(eventually([&] {
    pumpAtRate();
    return terminal.shown().find("\x1b[?1049l") != std::string::npos;
  })) << "the end never reached the terminal";
  double lag = std::chrono::duration<double>(Clock::now() - keyAt).count();
  auto [frames, largest] = framesIn(terminal.shown());
  std::printf(
      "16 KB/s link, sixel 80x25: %zu frames in %.1f s, largest %zu bytes, most in the link %zu bytes, "
      "%zu at the end key, the end shown %.2f s after the key\n",
      frames, std::chrono::duration<double>(Clock::now() - start).count(), largest, mostQueued, queuedAtKey, lag);
  // A frame and its question, and the next frame written once the answer came.
  EXPECT_LE(mostQueued, 2 * largest + 4096);
  EXPECT_EQ(terminal.waitForExit(20s, true), 0);
  // The answer to the last frame's question came before the end, not into the shell.
  terminal.pump();
  EXPECT_EQ(terminal.lateAnswers(), 0);
}

}  // namespace
}  // namespace hosttest
