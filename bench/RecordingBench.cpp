// Recording a run as a GIF: what the encoder's thread spends on a frame, and how many
// bytes a second of recording takes, for the kinds of change the demos make (a small
// sprite moving, a DAC entry rewritten, every pixel new); and what the demo's own
// thread spends when the recorder looks at an unchanged screen, as it does every
// millisecond while a demo polls.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "bench/Measurements.hpp"
#include "hosts/recording/GifEncoder.hpp"
#include "hosts/recording/ScreenRecorder.hpp"
#include "machine/Machine.hpp"
#include "tests/support/BallImage.hpp"

namespace {

constexpr int framesPerRun = 50;  // a second of recording at a frame every 20 ms
constexpr uint64_t frameUs = 20'000;

pc::ScreenCopy background() {
  pc::ScreenCopy screen;
  screen.mode = pc::graphicsMode;
  screen.dac = pc::defaultPalette();
  std::mt19937 random(7);
  for (int i = 0; i < 150; ++i) screen.pixels[random() % pc::screenBytes] = uint8_t(random());
  return screen;
}

void drawBall(pc::ScreenCopy& screen, int x, int y) {
  for (int row = 0; row < ballSide; ++row) {
    for (int column = 0; column < ballSide; ++column) {
      uint8_t colour = ballImage[row][column];
      if (colour != 0) screen.pixels[size_t(y + row) * pc::screenWidth + x + column] = colour;
    }
  }
}

// The frames of a second: the ball two pixels on each, a DAC entry rewritten on each,
// or every pixel new on each.
enum class Change { ball, dacEntry, everyPixel };

std::vector<pc::ScreenCopy> frames(Change change) {
  std::vector<pc::ScreenCopy> screens;
  pc::ScreenCopy base = background();
  std::mt19937 random(9);
  for (int k = 0; k < framesPerRun; ++k) {
    pc::ScreenCopy screen = base;
    switch (change) {
      case Change::ball: drawBall(screen, 20 + 2 * k, 40 + k); break;
      case Change::dacEntry:
        for (int i = 0; i < 20000; ++i) screen.pixels[30000 + i] = (i % 7 == 0) ? 7 : 0;
        screen.dac[7] = {uint8_t(random() % 64), uint8_t(random() % 64), uint8_t(random() % 64)};
        break;
      case Change::everyPixel:
        for (uint8_t& pixel : screen.pixels) pixel = uint8_t(random());
        break;
    }
    screens.push_back(screen);
  }
  return screens;
}

void encode(benchmark::State& state, Change change, pc::RecordingSize size) {
  std::vector<pc::ScreenCopy> screens = frames(change);
  size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    pc::GifEncoder encoder(size, 0, [&](const uint8_t*, size_t count) {
      bytes += count;
      return true;
    });
    for (int k = 0; k < framesPerRun; ++k) encoder.add(screens[k], k * frameUs);
    encoder.finish(framesPerRun * frameUs);
    benchmark::DoNotOptimize(bytes);
  }
  bench::setItemsPerIteration(state, framesPerRun);
  state.counters["bytesPerSecond"] = double(bytes);
}

void encodeBall320(benchmark::State& state) { encode(state, Change::ball, {320, 200}); }
void encodeBall640(benchmark::State& state) { encode(state, Change::ball, {640, 480}); }
void encodeDacEntry320(benchmark::State& state) { encode(state, Change::dacEntry, {320, 200}); }
void encodeEveryPixel320(benchmark::State& state) { encode(state, Change::everyPixel, {320, 200}); }
void encodeEveryPixel640(benchmark::State& state) { encode(state, Change::everyPixel, {640, 480}); }
BENCHMARK(encodeBall320);
BENCHMARK(encodeBall640);
BENCHMARK(encodeDacEntry320);
BENCHMARK(encodeEveryPixel320);
BENCHMARK(encodeEveryPixel640);

struct NoSink : pc::FrameSink {
  bool offer(const pc::ScreenCopy&, uint64_t) override { return true; }
};

// The recorder looking at a mode 13h screen that has not changed since the last frame.
void recorderLook(benchmark::State& state) {
  pc::resetMachine();
  pc::machine().vga.setMode(pc::graphicsMode, false);
  NoSink sink;
  pc::ScreenRecorder recorder(sink, pc::machine(), 0);
  uint64_t nowUs = 0;
  for (auto _ : state) recorder.observe(pc::machine(), nowUs += 1000);
  bench::setItemsPerIteration(state, 1);
}
BENCHMARK(recorderLook);

}  // namespace
