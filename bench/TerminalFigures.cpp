// Prints what drawing mode 13h in a terminal costs, measured on this machine
// (bench/terminal-figures.sh runs it):
//
//   terminal_figures convert       the time to convert one frame and the bytes it takes,
//                                  for each protocol at terminals of 80x25, 160x50 and
//                                  240x67 cells: a sparse frame (the ball demo's 150
//                                  pixels and ball) drawn whole, a step of that ball
//                                  after it (symbols convert and send only the rows that
//                                  changed; the images send it all), and a frame of
//                                  random pixels drawn whole
//   terminal_figures spin FILE     run in a terminal (PCSIM_DISPLAY=terminal and the
//                                  protocol in PCSIM_TERMINAL_GRAPHICS): a spinning demo's
//                                  speed with its picture drawn there against headless,
//                                  written to FILE, since standard output is the picture

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "hosts/headless/HeadlessHost.hpp"
#include "hosts/interactive/DesktopHost.hpp"
#include "hosts/terminal/TerminalPictureEncoder.hpp"
#include "hosts/terminal/TerminalPlacement.hpp"
#include "machine/Machine.hpp"
#include "platform/Keyboard.hpp"
#include "platform/Timing.hpp"
#include "tests/support/BallImage.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The ball demo's background: 150 random pixels in the default palette, black around.
pc::ScreenImage sparseFrame(int ballX) {
  pc::resetMachine();
  pc::Machine& machine = pc::machine();
  machine.vga.setMode(pc::graphicsMode, false);
  std::mt19937 random(7);
  for (int i = 0; i < 150; ++i) machine.vga.videoWindow[random() % pc::screenBytes] = uint8_t(random());
  for (int row = 0; row < ballSide; ++row) {
    for (int column = 0; column < ballSide; ++column) {
      if (ballImage[row][column] != 0) {
        machine.vga.videoWindow[size_t(90 + row) * pc::screenWidth + ballX + column] = ballImage[row][column];
      }
    }
  }
  pc::ScreenImage image;
  pc::renderScreen(machine, image);
  return image;
}

pc::ScreenImage randomFrame() {
  pc::resetMachine();
  pc::machine().vga.setMode(pc::graphicsMode, false);
  std::mt19937 random(4);
  for (int i = 0; i < pc::screenBytes; ++i) pc::machine().vga.videoWindow[i] = uint8_t(random());
  pc::ScreenImage image;
  pc::renderScreen(pc::machine(), image);
  return image;
}

double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Cost {
  double milliseconds;     // the median of the conversions, wall time
  double cpuMilliseconds;  // the median of the conversions, of all the process's threads
  size_t bytes;
};

// Converts the frame in full `runs` times.
Cost wholeFrame(pc::TerminalPictureEncoder& encoder, const pc::ScreenImage& image, const pc::PictureRect& cells,
                pc::CellPixels cell) {
  constexpr int runs = 15;
  std::vector<double> times;
  std::vector<double> cpuTimes;
  std::string out;
  for (int run = 0; run < runs; ++run) {
    out.clear();
    Clock::time_point start = Clock::now();
    double cpuStart = cpuSeconds();
    encoder.encode(image, cells, cell, true, out);
    times.push_back(secondsSince(start) * 1e3);
    cpuTimes.push_back((cpuSeconds() - cpuStart) * 1e3);
  }
  std::sort(times.begin(), times.end());
  std::sort(cpuTimes.begin(), cpuTimes.end());
  return {times[runs / 2], cpuTimes[runs / 2], out.size()};
}

// Converts the steps from one frame to the other and back, `runs` times: what a moving
// sprite costs after the first frame.
Cost steps(pc::TerminalPictureEncoder& encoder, const pc::ScreenImage& from, const pc::ScreenImage& to,
           const pc::PictureRect& cells, pc::CellPixels cell) {
  constexpr int runs = 15;
  std::vector<double> times;
  std::vector<double> cpuTimes;
  std::string out;
  encoder.encode(from, cells, cell, true, out);
  for (int run = 0; run < runs; ++run) {
    out.clear();
    Clock::time_point start = Clock::now();
    double cpuStart = cpuSeconds();
    encoder.encode(run % 2 == 0 ? to : from, cells, cell, false, out);
    times.push_back(secondsSince(start) * 1e3);
    cpuTimes.push_back((cpuSeconds() - cpuStart) * 1e3);
  }
  std::sort(times.begin(), times.end());
  std::sort(cpuTimes.begin(), cpuTimes.end());
  return {times[runs / 2], cpuTimes[runs / 2], out.size()};
}

void printConversions() {
  const struct {
    int columns;
    int rows;
  } terminals[] = {{80, 25}, {160, 50}, {240, 67}};
  const pc::TerminalProtocol protocols[] = {pc::TerminalProtocol::kitty, pc::TerminalProtocol::sixel,
                                            pc::TerminalProtocol::symbols, pc::TerminalProtocol::colours256};
  // A cell of 10x20 pixels, as a terminal that does not tell is taken to have.
  const pc::CellPixels cell{10, 20};
  pc::ScreenImage sparse = sparseFrame(100);
  pc::ScreenImage stepped = sparseFrame(102);
  pc::ScreenImage busy = randomFrame();
  std::printf(
      "terminal picture, one frame converted (sixel with libsixel, kitty with zlib, symbols with chafa on %u cores "
      "at most):\n",
      std::max(1u, std::thread::hardware_concurrency() / 2));
  std::printf("(ms: wall time, and in brackets the CPU time of all threads; KB: bytes sent for the frame)\n");
  std::printf("%-9s %-8s %-7s %15s %8s %15s %8s %15s %9s\n", "terminal", "protocol", "picture", "ball ms", "ball KB",
              "step ms", "step KB", "random ms", "random KB");
  // One encoder a protocol for all the sizes, as in a terminal resized from small to
  // large: the conversion's threads follow each size.
  std::vector<std::unique_ptr<pc::TerminalPictureEncoder>> encoders;
  for (pc::TerminalProtocol protocol : protocols) {
    encoders.push_back(
        std::make_unique<pc::TerminalPictureEncoder>(pc::TerminalGraphics{protocol, pc::SymbolSet::quadrants}));
  }
  for (auto terminal : terminals) {
    for (size_t p = 0; p < std::size(protocols); ++p) {
      pc::TerminalProtocol protocol = protocols[p];
      int rows = protocol == pc::TerminalProtocol::sixel ? terminal.rows - 1 : terminal.rows;
      pc::PictureRect cells = pc::pictureCellsIn(terminal.columns, rows, {});
      pc::TerminalPictureEncoder& encoder = *encoders[p];
      Cost ball = wholeFrame(encoder, sparse, cells, cell);
      Cost step = steps(encoder, sparse, stepped, cells, cell);
      Cost random = wholeFrame(encoder, busy, cells, cell);
      std::string size = std::to_string(terminal.columns) + "x" + std::to_string(terminal.rows);
      std::string picture = std::to_string(cells.width) + "x" + std::to_string(cells.height);
      std::printf("%-9s %-8s %-7s %6.1f (%6.1f) %8.1f %6.1f (%6.1f) %8.1f %6.1f (%6.1f) %9.1f\n", size.c_str(),
                  std::string(pc::nameOf(protocol)).c_str(), picture.c_str(), ball.milliseconds, ball.cpuMilliseconds,
                  ball.bytes / 1e3, step.milliseconds, step.cpuMilliseconds, step.bytes / 1e3, random.milliseconds,
                  random.cpuMilliseconds, random.bytes / 1e3);
    }
  }
}

// Passes of a loop that changes the screen and polls the keyboard, for `seconds`.
uint64_t spinningPasses(double seconds) {
  Clock::time_point start = Clock::now();
  uint64_t passes = 0;
  while (secondsSince(start) < seconds) {
    for (int i = 0; i < 1000; ++i) {
      uint32_t pass = uint32_t(passes++);
      pc::machine().vga.videoWindow[pass % 64000] = uint8_t(pass / 64000 + pass);
      if (keyPending()) readKey();
    }
  }
  return passes;
}

// The same loop headless and with its picture in the terminal, turn about, so that a
// change in the machine's load falls on both alike.
int spin(const char* resultPath) {
  pc::resetMachine();
  std::string result;
  {
    std::unique_ptr<pc::InteractiveHost> openedHost =
        pc::openDesktopHost(pc::machine(), pc::lentPolls, "terminal_figures");
    pc::InteractiveHost& host = *openedHost;
    pc::setHost(&host);
    if (!host.openGraphics()) {
      std::fprintf(stderr, "terminal_figures: no terminal to draw in\n");
      return 1;
    }
    pc::machine().vga.setMode(pc::graphicsMode, false);
    delayMs(200);
    pc::HeadlessHost headless(pc::machine(), std::get<pc::Script>(pc::parseScript("wait 86400s\n")), "figures",
                              std::filesystem::temp_directory_path());
    uint64_t headlessPasses = 0;
    uint64_t terminalPasses = 0;
    for (int round = 0; round < 8; ++round) {
      pc::setHost(&headless);
      headlessPasses += spinningPasses(0.25);
      pc::setHost(&host);
      terminalPasses += spinningPasses(0.25);
    }
    const char* graphics = std::getenv("PCSIM_TERMINAL_GRAPHICS");
    char line[200];
    std::snprintf(line, sizeof line, "spinning demo, terminal (%s) / headless: %6.1f %% of the speed\n",
                  graphics != nullptr ? graphics : "chosen", 100.0 * double(terminalPasses) / double(headlessPasses));
    result = line;
    pc::setHost(nullptr);
    host.finish(0);
  }
  std::FILE* file = std::fopen(resultPath, "w");
  if (file == nullptr) return 1;
  std::fputs(result.c_str(), file);
  std::fclose(file);
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc == 2 && std::strcmp(argv[1], "convert") == 0) {
    printConversions();
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "spin") == 0) return spin(argv[2]);
  std::fprintf(stderr, "usage: terminal_figures convert | terminal_figures spin FILE\n");
  return 2;
}
