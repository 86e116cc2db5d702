// Prints what the interactive host costs, measured on this machine with a real window
// (bench/host-figures.sh runs it on a desktop or under xvfb-run): the cost of one SDL
// event pump, the share of a core that showing frames takes at the display's rate, how
// far delayMs overshoots its time and what it costs while it sleeps, what a wait for a
// key costs, how fast a spinning demo runs against the same loop with no host, and how
// fast it runs while the window host records it (Ctrl+Shift+F5) against not recording,
// how long each recording's GIF lasts against the wall time it was recording, and how
// closely delays keep to their time over a minute.

#include <SDL.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "hosts/headless/HeadlessHost.hpp"
#include "hosts/interactive/DesktopHost.hpp"
#include "machine/Machine.hpp"
#include "platform/Keyboard.hpp"
#include "platform/Timing.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// A pass of a drawing demo: one pixel set, in a colour that differs from the one it
// had on the last sweep over the screen.
void touchScreen(uint32_t pass) { pc::machine().vga.videoWindow[pass % 64000] = uint8_t(pass / 64000 + pass); }

// Passes of a loop that changes the screen and polls the keyboard, for `seconds`.
uint64_t spinningPasses(double seconds) {
  Clock::time_point start = Clock::now();
  uint64_t passes = 0;
  while (secondsSince(start) < seconds) {
    for (int i = 0; i < 1000; ++i) {
      touchScreen(uint32_t(passes++));
      if (keyPending()) readKey();
    }
  }
  return passes;
}

void measurePump() {
  constexpr int pumps = 20000;
  Clock::time_point start = Clock::now();
  for (int i = 0; i < pumps; ++i) SDL_PumpEvents();
  std::printf("SDL event pump:                     %6.2f us each\n", secondsSince(start) * 1e6 / pumps);
}

void measurePresentation() {
  // A demo that changes its screen all the time and waits 1 ms between passes: the
  // host shows every frame the display can show, and nothing else runs.
  double cpuStart = cpuSeconds();
  Clock::time_point start = Clock::now();
  uint32_t pass = 0;
  while (secondsSince(start) < 3.0) {
    touchScreen(pass++);
    delayMs(1);
  }
  double share = (cpuSeconds() - cpuStart) / secondsSince(start);
  std::printf("showing a changing screen:          %6.1f %% of a core\n", share * 100);
}

void measureDelay() {
  constexpr int delays = 200;
  std::vector<double> overshootUs;
  double cpuStart = cpuSeconds();
  Clock::time_point start = Clock::now();
  for (int i = 0; i < delays; ++i) {
    Clock::time_point before = Clock::now();
    delayMs(10);
    overshootUs.push_back(secondsSince(before) * 1e6 - 10000.0);
  }
  double share = (cpuSeconds() - cpuStart) / secondsSince(start);
  std::sort(overshootUs.begin(), overshootUs.end());
  double mean = 0;
  for (double value : overshootUs) mean += value;
  mean /= delays;
  std::printf("delayMs(10) overshoot:              %6.1f us mean, %6.1f us median, %6.1f us max\n", mean,
              overshootUs[delays / 2], overshootUs.back());
  std::printf("CPU while delayMs sleeps:           %6.2f %% of a core\n", share * 100);
}

// Steps of a demo that draws and then waits 10 ms, as ball does: over a minute, the
// time they take against the time they ask for.
void measureDelayPacing() {
  constexpr int steps = 6000;
  Clock::time_point start = Clock::now();
  for (int step = 0; step < steps; ++step) {
    for (int i = 0; i < 200; ++i) touchScreen(uint32_t(step * 200 + i));
    delayMs(10);
  }
  double seconds = secondsSince(start);
  std::printf("100 steps of delayMs(10):           %6.4f s each second (%d steps in %.3f s)\n", seconds * 100 / steps,
              steps, seconds);
}

void measureKeyWait() {
  // waitKey on a screen that no longer changes.
  double cpuStart = cpuSeconds();
  Clock::time_point start = Clock::now();
  while (secondsSince(start) < 3.0) keyPending();
  double share = (cpuSeconds() - cpuStart) / secondsSince(start);
  std::printf("CPU of a waitKey loop:              %6.2f %% of a core\n", share * 100);
}

// The same loop under the headless host (with a script that lasts) and in the window,
// turn about, so that a change in the machine's load falls on both alike. Each switch
// away from the headless host counts the polls it had lent as made (up to about 2150 s
// of its clock), so the script lasts the longest a script may: a day.
void measureSpinningSpeed(pc::InteractiveHost& host) {
  pc::HeadlessHost headless(pc::machine(), std::get<pc::Script>(pc::parseScript("wait 86400s\n")), "figures",
                            std::filesystem::temp_directory_path());
  uint64_t headlessPasses = 0;
  uint64_t windowPasses = 0;
  for (int round = 0; round < 8; ++round) {
    pc::setHost(&headless);
    headlessPasses += spinningPasses(0.25);
    pc::setHost(&host);
    windowPasses += spinningPasses(0.25);
  }
  std::printf("spinning demo, window / headless:   %6.1f %% of the speed (%.1f M passes/s in the window)\n",
              100.0 * double(windowPasses) / double(headlessPasses), double(windowPasses) / 2e6);
}

// Ctrl+Shift+F5 as the window would send it; the host takes it during the delay.
void pressRecordingHotkey() {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.keysym.scancode = SDL_SCANCODE_F5;
  event.key.keysym.sym = SDLK_F5;
  event.key.keysym.mod = KMOD_LCTRL | KMOD_LSHIFT;
  SDL_PushEvent(&event);
  delayMs(20);
}

// The length of a GIF in hundredths of a second: the delays of its graphic control
// extensions, found by walking its blocks; -1 if it does not read as a GIF.
long gifCentiseconds(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::vector<uint8_t> gif((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  size_t at = 13;
  if (gif.size() < at || gif[0] != 'G' || gif[1] != 'I' || gif[2] != 'F') return -1;
  auto tableBytes = [](uint8_t flags) { return (flags & 0x80) ? size_t(3) << ((flags & 7) + 1) : 0; };
  at += tableBytes(gif[10]);
  auto skipSubBlocks = [&] {
    while (at < gif.size() && gif[at] != 0) at += gif[at] + 1;
    ++at;
  };
  long centiseconds = 0;
  while (at < gif.size()) {
    uint8_t introducer = gif[at++];
    if (introducer == 0x3B) return centiseconds;
    if (introducer == 0x21 && at + 5 < gif.size()) {
      if (gif[at] == 0xF9) centiseconds += gif[at + 3] | gif[at + 4] << 8;
      ++at;
      skipSubBlocks();
    } else if (introducer == 0x2C && at + 9 < gif.size()) {
      at += 9 + tableBytes(gif[at + 8]) + 1;
      skipSubBlocks();
    } else {
      return -1;
    }
  }
  return -1;
}

// The spinning loop recorded and not, turn about; the recordings go to a folder of
// their own, removed afterwards.
void measureRecordingSpeed() {
  std::filesystem::path home = std::filesystem::current_path();
  std::filesystem::path folder = std::filesystem::temp_directory_path() / ("host_figures." + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  std::filesystem::current_path(folder);
  uint64_t plainPasses = 0;
  uint64_t recordedPasses = 0;
  double recordedSeconds = 0;  // from each start key to its stop key, as the test sees it
  for (int round = 0; round < 8; ++round) {
    plainPasses += spinningPasses(0.25);
    Clock::time_point started = Clock::now();
    pressRecordingHotkey();
    recordedPasses += spinningPasses(0.25);
    pressRecordingHotkey();
    recordedSeconds += secondsSince(started);
  }
  std::uintmax_t bytes = 0;
  int recordings = 0;
  long centiseconds = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    bytes += entry.file_size();
    ++recordings;
    centiseconds += std::max(0L, gifCentiseconds(entry.path()));
  }
  std::filesystem::current_path(home);
  std::filesystem::remove_all(folder);
  std::printf("spinning demo, recorded / not:      %6.1f %% of the speed (%d recordings, %.0f KB a second)\n",
              100.0 * double(recordedPasses) / double(plainPasses), recordings, double(bytes) / 2.0 / 1000);
  std::printf("recordings' GIF length / wall time: %6.1f %% (%.2f s of GIF for %.2f s from key to key)\n",
              100.0 * double(centiseconds) / 100.0 / recordedSeconds, double(centiseconds) / 100.0, recordedSeconds);
}

}  // namespace

int main() {
  pc::resetMachine();
  std::unique_ptr<pc::InteractiveHost> openedHost =
      pc::openDesktopHost(pc::machine(), pc::lentPolls, "host_figures");
  pc::InteractiveHost& host = *openedHost;
  pc::setHost(&host);
  if (!host.openGraphics()) {
    std::fprintf(stderr, "host_figures: no window can be opened (no display?)\n");
    return 1;
  }
  pc::machine().vga.setMode(pc::graphicsMode, false);
  delayMs(200);
  measurePump();
  measurePresentation();
  measureDelay();
  measureKeyWait();
  measureDelayPacing();
  measureSpinningSpeed(host);
  measureRecordingSpeed();
  pc::setHost(nullptr);
  host.finish(0);
  return 0;
}
