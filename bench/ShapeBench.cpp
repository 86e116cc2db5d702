// drawCircle and drawLine of primitives and primdirect on their own, over the same
// random shapes as their bare counterparts: 720 sine and cosine pairs with a store per
// circle, and one store per pixel of each line.

#include <benchmark/benchmark.h>

#include "bench/BareLoops.hpp"
#include "bench/Measurements.hpp"
#include "bench/RandomInput.hpp"
#include "machine/Machine.hpp"
#include "programs/primdirect/DirectDrawing.hpp"
#include "programs/primitives/PrimitiveDrawing.hpp"
#include "video/Video.hpp"

namespace {

// Times each program's circle and line routines against bare loops that write to a plain window.
// The two templates reset the machine and set mode 13h before their timed loops, while the bare
// versions leave the machine out. Every iteration draws a whole list of shapes, taken from lists
// that are built once and shared. Programs and bare loops hand the same item count to
// setItemsPerIteration, so their figures per item can be compared.
constexpr int circlesPerIteration = 16;
constexpr int pointsPerCircle = 720;
constexpr int linesPerIteration = 64;

// Built on the first call and then kept, so whichever benchmark asks gets the same circles in the
// same order.
const std::vector<bench::Circle>& sampleCircles() {
  static const std::vector<bench::Circle> shapes = bench::randomCircles(circlesPerIteration);
  return shapes;
}

const std::vector<bench::Line>& sampleLines() {
  static const std::vector<bench::Line> shapes = bench::randomLines(linesPerIteration);
  return shapes;
}

// The pixels that the lines plot: one a step along the longer axis.
double pixelsOfLines() {
  // Draws the lines once with the bare routine and sums what it returns for each. Callers do this
  // after their timed loop, so it adds nothing to the measured time.
  double pixels = 0;
  static bench::PlainWindow scratch{};
  for (const bench::Line& line : sampleLines()) {
    pixels += bench::bareLine(scratch, line.from.x, line.from.y, line.to.x, line.to.y, 1);
  }
  return pixels;
}

// The routine is a template argument, so each instantiation is tied to one routine at compile
// time. Colours run from 1 to 16 and start again in each iteration.
template <void (*drawCircle)(int16_t, int16_t, int16_t, int16_t)>
void circleLoop(benchmark::State& state) {
  pc::resetMachine();
  setVideoMode(0x13);
  for (auto _ : state) {
    int16_t colour = 0;
    for (const bench::Circle& circle : sampleCircles())
      drawCircle(circle.centre.x, circle.centre.y, circle.radius, ++colour);
    benchmark::ClobberMemory();
  }
  // 16 circles of 720 points make 11520 items an iteration.
  bench::setItemsPerIteration(state, circlesPerIteration * pointsPerCircle);
}
void primitivesDrawCircle(benchmark::State& state) { circleLoop<primitives::drawCircle>(state); }
void primdirectDrawCircle(benchmark::State& state) { circleLoop<primdirect::drawCircle>(state); }
BENCHMARK(primitivesDrawCircle);
BENCHMARK(primdirectDrawCircle);

void bareCircles(benchmark::State& state) {
  static bench::PlainWindow window{};
  for (auto _ : state) {
    uint8_t colour = 0;
    for (const bench::Circle& circle : sampleCircles()) {
      bench::bareCircle(window, circle.centre.x, circle.centre.y, circle.radius, ++colour);
    }
    // Lets the window's address escape, so that the clobber after it counts as a read of the
    // pixels and the compiler must keep the stores.
    benchmark::DoNotOptimize(window.data());
    benchmark::ClobberMemory();
  }
  bench::setItemsPerIteration(state, circlesPerIteration * pointsPerCircle);
}
BENCHMARK(bareCircles);

template <void (*drawLine)(int16_t, int16_t, int16_t, int16_t, int16_t)>
void lineLoop(benchmark::State& state) {
  pc::resetMachine();
  setVideoMode(0x13);
  for (auto _ : state) {
    int16_t colour = 0;
    for (const bench::Line& line : sampleLines()) drawLine(line.from.x, line.from.y, line.to.x, line.to.y, ++colour);
    benchmark::ClobberMemory();
  }
  // Lines differ in length, so their item count is a sum over the shapes, not a product of
  // constants.
  bench::setItemsPerIteration(state, pixelsOfLines());
}
void primitivesDrawLine(benchmark::State& state) { lineLoop<primitives::drawLine>(state); }
void primdirectDrawLine(benchmark::State& state) { lineLoop<primdirect::drawLine>(state); }
BENCHMARK(primitivesDrawLine);
BENCHMARK(primdirectDrawLine);

void bareLines(benchmark::State& state) {
  static bench::PlainWindow window{};
  for (auto _ : state) {
    uint8_t colour = 0;
    for (const bench::Line& line : sampleLines()) {
      bench::bareLine(window, line.from.x, line.from.y, line.to.x, line.to.y, ++colour);
    }
    benchmark::DoNotOptimize(window.data());
    benchmark::ClobberMemory();
  }
  bench::setItemsPerIteration(state, pixelsOfLines());
}
BENCHMARK(bareLines);

}  // namespace
