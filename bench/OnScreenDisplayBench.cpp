// What the on-screen display adds to a window's frame: the 320x200 picture scaled to
// 1280x960 (full screen on a 1280x1024 display), alone, with one status line (a pause)
// and with the display at its fullest (two status lines, a message and the help panel)
// drawn over it.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "bench/Measurements.hpp"
#include "hosts/common/PictureScaler.hpp"
#include "hosts/window/OnScreenDisplay.hpp"
#include "hosts/window/OnScreenDrawing.hpp"
#include "hosts/window/WindowKeys.hpp"

namespace {

constexpr pc::PictureRect fullScreen{0, 32, 1280, 960};
constexpr int frameWidth = 1280;
constexpr int frameHeight = 1024;

pc::ScreenImage randomPicture() {
  std::mt19937 random(4);
  pc::ScreenImage image{320, 200, std::vector<pc::Rgb32>(320 * 200)};
  for (pc::Rgb32& pixel : image.pixels) pixel = 0xFF000000u | (random() & 0xFFFFFFu);
  return image;
}

void frame(benchmark::State& state, const pc::OnScreenDisplay* osd) {
  pc::ScreenImage image = randomPicture();
  std::vector<uint32_t> buffer(size_t(frameWidth) * frameHeight);
  pc::PictureScaler scaler;
  const int pitch = frameWidth * int(sizeof(uint32_t));
  for (auto _ : state) {
    scaler.scale(image, fullScreen, buffer.data(), pitch);
    if (osd != nullptr) {
      pc::drawOnScreenDisplay(*osd, pc::OnScreenDisplay::Clock::now(), fullScreen, buffer.data(), pitch);
    }
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  }
  bench::setItemsPerIteration(state, 1);
}

void windowFrame(benchmark::State& state) { frame(state, nullptr); }
BENCHMARK(windowFrame);

void windowFrameWithStatusLine(benchmark::State& state) {
  pc::OnScreenDisplay osd;
  osd.setStatus(pc::OsdStatus::paused, "paused (Pause or Ctrl+F2 goes on)");
  frame(state, &osd);
}
BENCHMARK(windowFrameWithStatusLine);

void windowFrameWithOnScreenDisplay(benchmark::State& state) {
  pc::OnScreenDisplay osd;
  osd.setStatus(pc::OsdStatus::paused, "paused (Pause or Ctrl+F2 goes on)");
  osd.setStatus(pc::OsdStatus::recording, "recording ball-1.gif (Ctrl+Shift+F5 stops it)");
  osd.showLastingMessage("screenshot saved as ball-2.png");
  osd.setHelp(pc::windowHotkeyHelp("ball"));
  osd.showHelp(true);
  frame(state, &osd);
}
BENCHMARK(windowFrameWithOnScreenDisplay);

}  // namespace
