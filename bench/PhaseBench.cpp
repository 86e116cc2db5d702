// The three phases of primitives and primdirect as they run: the loops of their main()
// through the real services with the headless host installed (random numbers drawn in
// the demo's order, one keyboard poll a pass), against a bare loop that does the same
// work with a register generator, an ordinary array and one opaque call a pass.

#include <benchmark/benchmark.h>

#include "bench/BareLoops.hpp"
#include "bench/HeadlessRun.hpp"
#include "bench/Measurements.hpp"
#include "bench/Opaque.hpp"
#include "platform/FarPointer.hpp"
#include "platform/Keyboard.hpp"
#include "platform/Random.hpp"
#include "programs/primdirect/DirectDrawing.hpp"
#include "programs/primitives/PrimitiveDrawing.hpp"
#include "video/Video.hpp"

namespace {

constexpr int pixelPasses = 4096;
constexpr int linePasses = 64;
constexpr int circlePasses = 16;

void primitivesPixelPhase(benchmark::State& state) {
  bench::HeadlessRun run;
  setVideoMode(0x13);
  for (auto _ : state) {
    for (int pass = 0; pass < pixelPasses && !keyPending(); ++pass) {
      int16_t colour = int16_t(randomNumber() % 256);
      int16_t y = int16_t(randomNumber() % 200);
      int16_t x = int16_t(randomNumber() % 320);
      putPixel(x, y, colour);
    }
    run.renewWhenDue(state);
  }
  bench::setItemsPerIteration(state, pixelPasses);
}
BENCHMARK(primitivesPixelPhase);

void primdirectPixelPhase(benchmark::State& state) {
  bench::HeadlessRun run;
  setVideoMode(0x13);
  const FarPointer screen = farPointer(videoSegment, 0);
  for (auto _ : state) {
    for (int pass = 0; pass < pixelPasses && !keyPending(); ++pass) {
      int16_t y = int16_t(randomNumber() % 200);
      int16_t x = int16_t(randomNumber() % 320);
      uint8_t colour = uint8_t(randomNumber() % 256);
      screen[uint16_t(y * 320 + x)] = colour;
    }
    run.renewWhenDue(state);
  }
  bench::setItemsPerIteration(state, pixelPasses);
}
BENCHMARK(primdirectPixelPhase);

void barePixelPhase(benchmark::State& state) {
  static bench::PlainWindow window{};
  bench::BareRandom random;
  for (auto _ : state) {
    for (int pass = 0; pass < pixelPasses && !bench::noKeyPending(); ++pass) {
      int16_t y = int16_t(random.next() % 200);
      int16_t x = int16_t(random.next() % 320);
      uint8_t colour = uint8_t(random.next() % 256);
      window[uint16_t(y * 320 + x)] = colour;
    }
    benchmark::DoNotOptimize(window.data());
    benchmark::ClobberMemory();
  }
  bench::setItemsPerIteration(state, pixelPasses);
}
BENCHMARK(barePixelPhase);

template <void (*drawLine)(int16_t, int16_t, int16_t, int16_t, int16_t)>
void linePhase(benchmark::State& state) {
  bench::HeadlessRun run;
  setVideoMode(0x13);
  for (auto _ : state) {
    for (int pass = 0; pass < linePasses && !keyPending(); ++pass) {
      int16_t colour = int16_t(randomNumber() % 256);
      int16_t y2 = int16_t(randomNumber() % 200);
      int16_t x2 = int16_t(randomNumber() % 320);
      int16_t y1 = int16_t(randomNumber() % 200);
      int16_t x1 = int16_t(randomNumber() % 320);
      drawLine(x1, y1, x2, y2, colour);
    }
    run.renewWhenDue(state);
  }
  bench::setItemsPerIteration(state, linePasses);
}
void primitivesLinePhase(benchmark::State& state) { linePhase<primitives::drawLine>(state); }
void primdirectLinePhase(benchmark::State& state) { linePhase<primdirect::drawLine>(state); }
BENCHMARK(primitivesLinePhase);
BENCHMARK(primdirectLinePhase);

void bareLinePhase(benchmark::State& state) {
  static bench::PlainWindow window{};
  bench::BareRandom random;
  for (auto _ : state) {
    for (int pass = 0; pass < linePasses && !bench::noKeyPending(); ++pass) {
      uint8_t colour = uint8_t(random.next() % 256);
      int y2 = random.next() % 200;
      int x2 = random.next() % 320;
      int y1 = random.next() % 200;
      int x1 = random.next() % 320;
      bench::bareLine(window, x1, y1, x2, y2, colour);
    }
    benchmark::DoNotOptimize(window.data());
    benchmark::ClobberMemory();
  }
  bench::setItemsPerIteration(state, linePasses);
}
BENCHMARK(bareLinePhase);

template <void (*drawCircle)(int16_t, int16_t, int16_t, int16_t)>
void circlePhase(benchmark::State& state) {
  bench::HeadlessRun run;
  setVideoMode(0x13);
  for (auto _ : state) {
    for (int pass = 0; pass < circlePasses && !keyPending(); ++pass) {
      int16_t colour = int16_t(randomNumber() % 256);
      int16_t radius = int16_t(randomNumber() % 100);
      int16_t cy = int16_t(randomNumber() % 200);
      int16_t cx = int16_t(randomNumber() % 320);
      drawCircle(cx, cy, radius, colour);
    }
    run.renewWhenDue(state);
  }
  bench::setItemsPerIteration(state, circlePasses);
}
void primitivesCirclePhase(benchmark::State& state) { circlePhase<primitives::drawCircle>(state); }
void primdirectCirclePhase(benchmark::State& state) { circlePhase<primdirect::drawCircle>(state); }
BENCHMARK(primitivesCirclePhase);
BENCHMARK(primdirectCirclePhase);

void bareCirclePhase(benchmark::State& state) {
  static bench::PlainWindow window{};
  bench::BareRandom random;
  for (auto _ : state) {
    for (int pass = 0; pass < circlePasses && !bench::noKeyPending(); ++pass) {
      uint8_t colour = uint8_t(random.next() % 256);
      int radius = random.next() % 100;
      int cy = random.next() % 200;
      int cx = random.next() % 320;
      bench::bareCircle(window, cx, cy, radius, colour);
    }
    benchmark::DoNotOptimize(window.data());
    benchmark::ClobberMemory();
  }
  bench::setItemsPerIteration(state, circlePasses);
}
BENCHMARK(bareCirclePhase);

}  // namespace
