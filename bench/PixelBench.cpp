// putPixel in a loop against a plain byte store into a 64 KiB array at y * 320 + x,
// over the same random coordinates and colours.

#include <benchmark/benchmark.h>

#include "bench/BareLoops.hpp"
#include "bench/Measurements.hpp"
#include "bench/RandomInput.hpp"
#include "machine/Machine.hpp"
#include "video/Video.hpp"

namespace {

constexpr int pixelsPerIteration = 4096;

void putPixelLoop(benchmark::State& state) {
  pc::resetMachine();
  setVideoMode(0x13);
  const std::vector<bench::Point> points = bench::randomPoints(pixelsPerIteration);
  for (auto _ : state) {
    int16_t colour = 0;
    for (const bench::Point& point : points) putPixel(point.x, point.y, colour++);
    benchmark::ClobberMemory();
  }
  bench::setItemsPerIteration(state, pixelsPerIteration);
}
BENCHMARK(putPixelLoop);

void plainStoreLoop(benchmark::State& state) {
  static bench::PlainWindow window{};
  const std::vector<bench::Point> points = bench::randomPoints(pixelsPerIteration);
  for (auto _ : state) {
    uint8_t colour = 0;
    for (const bench::Point& point : points) window[point.y * 320 + point.x] = colour++;
    benchmark::DoNotOptimize(window.data());
    benchmark::ClobberMemory();
  }
  bench::setItemsPerIteration(state, pixelsPerIteration);
}
BENCHMARK(plainStoreLoop);

}  // namespace
