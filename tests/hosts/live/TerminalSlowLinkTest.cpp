// The terminal picture over a slow link with deep buffers (as over ssh at 8 KB/s): the
// test reads everything the demo writes at once, as sshd does, and lets it through to
// the terminal it plays at 8 KB a second, answering the device attributes once they
// have passed. For every protocol, chosen (PCSIM_TERMINAL_GRAPHICS) or found, however
// fast the demo draws, at most one frame is on its way: what waits in the link never
// grows past about a frame, kitty sends only the rectangle that changed, so the end key
// shows within a frame's time, and no answer arrives after the end, where it would
// reach the shell. A terminal that never answers gets a bound on the bytes a second
// instead. The figures (frames, bytes in the link, the end's lag) are printed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>
#include <thread>

#include "tests/hosts/live/ChildProcess.hpp"
#include "tests/hosts/live/FakeTerminal.hpp"
#include "tests/support/ScriptRun.hpp"
#include "tests/support/Waiting.hpp"

namespace hosttest {
namespace {

using pctest::eventually;

using Clock = std::chrono::steady_clock;

constexpr double bytesPerSecond = 8192;
// Each frame is followed by the question of the device attributes.
constexpr char frameEnd[] = "\x1b[c";

struct Frames {
  size_t count = 0;
  size_t largest = 0;        // bytes from one question to the next
  size_t largestMoving = 0;  // the same, leaving out the first few frames (the whole picture)
};

Frames framesIn(const std::string& shown) {
  Frames frames;
  size_t from = 0;
  for (size_t at = shown.find(frameEnd); at != std::string::npos; at = shown.find(frameEnd, at + 1)) {
    size_t bytes = at - from;
    frames.largest = std::max(frames.largest, bytes);
    if (frames.count >= 3) frames.largestMoving = std::max(frames.largestMoving, bytes);
    ++frames.count;
    from = at;
  }
  return frames;
}

const std::string sixelTerminal = "\x1b[?62;4;22c";

struct Link {
  const char* name;
  const char* graphics;  // PCSIM_TERMINAL_GRAPHICS; empty: found by asking
  const char* term;
  std::string deviceAttributes;  // the terminal's answer (4: sixel)
  std::string kittyAnswer;
  size_t mostMovingFrame;  // the bytes of a frame of the moving ball, at most
};

void PrintTo(const Link& link, std::ostream* out) { *out << link.name; }

class TerminalSlowLinkTest : public testing::TestWithParam<Link> {};

TEST_P(TerminalSlowLinkTest, AtMostOneFrameIsOnItsWayAndTheEndShowsPromptly) {
  const Link& link = GetParam();
  FakeTerminalOptions options;
  options.arguments = {pctest::demoPath("ball").string()};
  options.variables = {{"PCSIM_DISPLAY", "terminal"}, {"TERM", link.term}};
  if (*link.graphics != '\0') options.variables.push_back({"PCSIM_TERMINAL_GRAPHICS", link.graphics});
  options.deviceAttributes = link.deviceAttributes;
  options.kittyAnswer = link.kittyAnswer;
  FakeTerminal terminal(options);
  Clock::time_point start = Clock::now();
  auto pumpAtRate = [&] {
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    size_t allowed = size_t(seconds * bytesPerSecond);
    terminal.pump(allowed > terminal.shown().size() ? allowed - terminal.shown().size() : 0);
  };
  // The first frame has passed (the screen cleared for it, then its question): the demo
  // waits for its first key.
  ASSERT_TRUE(eventually([&] {
    pumpAtRate();
    size_t cleared = terminal.shown().find("\x1b[2J");
    return cleared != std::string::npos && terminal.shown().find(frameEnd, cleared) != std::string::npos;
  })) << "no first frame";
  terminal.type("a");  // the ball moves
  size_t mostQueued = 0;
  Clock::time_point moving = Clock::now();
  while (Clock::now() - moving < 5s) {
    pumpAtRate();
    mostQueued = std::max(mostQueued, terminal.queued());
    std::this_thread::sleep_for(5ms);
  }
  size_t queuedAtKey = terminal.queued();
  Clock::time_point keyAt = Clock::now();
  terminal.type("q");
  ASSERT_TRUE(eventually(
      [&] {
        pumpAtRate();
        return terminal.shown().find("\x1b[?1049l") != std::string::npos;
      },
      30s))
      << "the end never reached the terminal: " << terminal.queued() << " bytes still in the link after "
      << framesIn(terminal.shown()).count << " frames";
  double lag = std::chrono::duration<double>(Clock::now() - keyAt).count();
  Frames frames = framesIn(terminal.shown());
  std::printf(
      "8 KB/s link, %s 80x25: %zu frames in %.1f s, largest %zu bytes (moving %zu), most in the link %zu bytes, "
      "%zu at the end key, the end shown %.2f s after the key\n",
      link.name, frames.count, std::chrono::duration<double>(Clock::now() - start).count(), frames.largest,
      frames.largestMoving, mostQueued, queuedAtKey, lag);
  EXPECT_GT(frames.count, 5u) << "the picture does not move";
  EXPECT_LE(frames.largestMoving, link.mostMovingFrame);
  // A frame and its question, and the next frame written once the answer came.
  EXPECT_LE(mostQueued, 2 * frames.largest + 4096);
  // What waits at the key, a frame at most, drains; then the end.
  EXPECT_LE(lag, double(frames.largestMoving + 1024) / bytesPerSecond + 1.0);
  EXPECT_EQ(terminal.waitForExit(20s, true), 0);
  // The answer to the last frame's question came before the end, not into the shell.
  terminal.pump();
  EXPECT_EQ(terminal.lateAnswers(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Protocols, TerminalSlowLinkTest,
    testing::Values(Link{"symbols", "symbols", "xterm-256color", sixelTerminal, "", 3000},
                    Link{"256", "256", "xterm-256color", sixelTerminal, "", 3000},
                    Link{"sixel", "sixel", "xterm-256color", sixelTerminal, "", 8000},
                    Link{"kitty", "kitty", "xterm-kitty", sixelTerminal, "", 2000},
                    Link{"foundSixel", "", "xterm-256color", sixelTerminal, "", 8000},
                    Link{"foundSymbols", "", "xterm-256color", "\x1b[?62;22c", "", 3000},
                    Link{"foundKitty", "", "xterm-kitty", "\x1b[?62;22c", "\x1b_Gi=31;OK\x1b\\", 2000},
                    // Another terminal that speaks kitty's protocol is sent whole images:
                    // the end waits for one at most.
                    Link{"kittyElsewhere", "", "xterm-256color", "\x1b[?62;22c", "\x1b_Gi=31;OK\x1b\\", 9000}),
    [](const testing::TestParamInfo<Link>& info) { return std::string(info.param.name); });

// A terminal that never answers the device attributes: nothing tells when it has drawn
// a frame, and the bytes a second are bounded instead (32 KB, sixel's frames of the
// moving ball being 5.7 KB, 30 of them a second would be 170 KB).
TEST(TerminalSilentLinkTest, ATerminalThatNeverAnswersGetsABoundOnTheBytesASecond) {
  FakeTerminalOptions options;
  options.arguments = {pctest::demoPath("ball").string()};
  options.variables = {{"PCSIM_DISPLAY", "terminal"}, {"TERM", "xterm-256color"}, {"PCSIM_TERMINAL_GRAPHICS", "sixel"}};
  options.deviceAttributes = "";
  FakeTerminal terminal(options);
  ASSERT_TRUE(eventually([&] {
    terminal.pump();
    return terminal.shown().find("\x1bP") != std::string::npos;
  })) << "no first frame";
  auto frames = [&] {
    size_t count = 0;
    for (size_t at = terminal.shown().find("\x1bP"); at != std::string::npos; at = terminal.shown().find("\x1bP", at + 1)) {
      ++count;
    }
    return count;
  };
  size_t beforeKey = frames();
  terminal.type("a");
  // The ball moves: a frame follows the first.
  ASSERT_TRUE(eventually([&] {
    terminal.pump();
    return frames() > beforeKey;
  })) << "the ball does not move";
  size_t before = terminal.shown().size();
  Clock::time_point from = Clock::now();
  // Read as the demo writes, over three seconds of the link.
  while (Clock::now() - from < 3s) {
    terminal.waitForOutput(100ms);
    terminal.pump();
  }
  double seconds = std::chrono::duration<double>(Clock::now() - from).count();
  size_t sent = terminal.shown().size() - before;
  std::printf("a terminal that never answers, sixel 80x25: %.1f KB a second\n", double(sent) / seconds / 1024);
  EXPECT_LE(double(sent), 32768 * seconds + 8192);
  EXPECT_GE(double(sent), 8192 * seconds) << "too few frames";
  terminal.type("q");
  EXPECT_EQ(terminal.waitForExit(20s, true), 0);
}

}  // namespace
}  // namespace hosttest
