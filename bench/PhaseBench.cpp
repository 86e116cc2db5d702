// The three phases of primitives and primdirect as they run: the demos' own phase
// functions (programs/NAME/*Phases.cpp, which their main() calls) through the real
// services with the headless host installed, a key from its script ending each run of a
// phase after so many passes; against a bare loop that does the same work with a
// register generator, an ordinary array and one opaque call a pass.

#include <benchmark/benchmark.h>

#include "bench/BareLoops.hpp"
#include "bench/HeadlessRun.hpp"
#include "bench/Measurements.hpp"
#include "bench/Opaque.hpp"
#include "platform/Keyboard.hpp"
#include "programs/primdirect/DirectPhases.hpp"
#include "programs/primitives/PrimitivePhases.hpp"
#include "video/Video.hpp"

namespace {

constexpr int pixelPasses = 4096;
constexpr int linePasses = 64;
constexpr int circlePasses = 16;

// Runs the demo's phase again and again, each run ended by the script's next key; the
// items are its passes, one keyboard poll each (the poll that found the key left out).
template <void (*phase)()>
void demoPhase(benchmark::State& state, uint32_t passes) {
  bench::HeadlessRun run(passes);
  setVideoMode(0x13);
  uint64_t passesMade = 0;
  for (auto _ : state) {
    uint64_t pollsBefore = run.polls();
    phase();
    passesMade += run.polls() - pollsBefore - 1;
    flushKeys();
    run.renewWhenDue(state);
  }
  bench::setItemsPerIteration(state, double(passesMade) / double(state.iterations()));
}

void primitivesPixelPhase(benchmark::State& state) { demoPhase<primitives::pixelPhase>(state, pixelPasses); }
void primdirectPixelPhase(benchmark::State& state) { demoPhase<primdirect::pixelPhase>(state, pixelPasses); }
BENCHMARK(primitivesPixelPhase);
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

void primitivesLinePhase(benchmark::State& state) { demoPhase<primitives::linePhase>(state, linePasses); }
void primdirectLinePhase(benchmark::State& state) { demoPhase<primdirect::linePhase>(state, linePasses); }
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

void primitivesCirclePhase(benchmark::State& state) { demoPhase<primitives::circlePhase>(state, circlePasses); }
void primdirectCirclePhase(benchmark::State& state) { demoPhase<primdirect::circlePhase>(state, circlePasses); }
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
