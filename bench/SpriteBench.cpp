// One step of a 10x10 sprite, moveBy (erase, then draw), for Sprite and ClippedSprite,
// each with transparent and opaque drawing, against copying its 200 bytes: ten rows of
// the screen into a buffer and ten rows of the image onto the screen. The sprite moves
// diagonally and bounces inside the screen, the same path for all. Each benchmark also
// counts the allocations made while it steps.

#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/AllocationCount.hpp"
#include "bench/BareLoops.hpp"
#include "bench/Measurements.hpp"
#include "machine/Machine.hpp"
#include "platform/FarPointer.hpp"
#include "sprite/ClippedSprite.hpp"
#include "sprite/Sprite.hpp"
#include "tests/support/BallImage.hpp"
#include "video/Video.hpp"

namespace {

constexpr int side = ballSide;
constexpr int stepsPerIteration = 256;

// A diagonal path that turns at the screen edges.
struct Bounce {
  int16_t stepX = 1;
  int16_t stepY = 1;
  void turnAt(int16_t x, int16_t y) {
    if (x + stepX < 0 || x + stepX > 320 - side) stepX = int16_t(-stepX);
    if (y + stepY < 0 || y + stepY > 200 - side) stepY = int16_t(-stepY);
  }
};

template <typename SpriteType>
void spriteSteps(benchmark::State& state, uint16_t transparent) {
  pc::resetMachine();
  setVideoMode(0x13);
  SpriteType ball(side, side, 1, 1, 0);
  if (!ball.valid) {
    state.SkipWithError("the sprite could not be made");
    return;
  }
  ball.setTransparent(transparent);
  ball.setPosition(100, 50);
  // Borrowed from data of the program's own, as the demos' sprites borrow theirs.
  uint8_t image[side * side];
  std::memcpy(image, ballImage, sizeof image);
  ball.setFrameData(farPointer(image), 0);
  ball.draw();
  Bounce bounce;
  const uint64_t allocationsBefore = bench::allocationsSoFar();
  for (auto _ : state) {
    for (int step = 0; step < stepsPerIteration; ++step) {
      bounce.turnAt(ball.x, ball.y);
      ball.moveBy(bounce.stepX, bounce.stepY);
    }
    benchmark::ClobberMemory();
  }
  const uint64_t allocations = bench::allocationsSoFar() - allocationsBefore;
  bench::setItemsPerIteration(state, stepsPerIteration);
  state.counters["allocationsPerStep"] = double(allocations) / double(state.iterations() * stepsPerIteration);
}

void spriteStepOpaque(benchmark::State& state) { spriteSteps<Sprite>(state, 0); }
void spriteStepTransparent(benchmark::State& state) { spriteSteps<Sprite>(state, 1); }
void clippedSpriteStepOpaque(benchmark::State& state) { spriteSteps<ClippedSprite>(state, 0); }
void clippedSpriteStepTransparent(benchmark::State& state) { spriteSteps<ClippedSprite>(state, 1); }
BENCHMARK(spriteStepOpaque);
BENCHMARK(spriteStepTransparent);
BENCHMARK(clippedSpriteStepOpaque);
BENCHMARK(clippedSpriteStepTransparent);

void copyTwoHundredBytes(benchmark::State& state) {
  static bench::PlainWindow window{};
  uint8_t saved[side * side];
  int16_t x = 100;
  int16_t y = 50;
  Bounce bounce;
  for (auto _ : state) {
    for (int step = 0; step < stepsPerIteration; ++step) {
      bounce.turnAt(x, y);
      x = int16_t(x + bounce.stepX);
      y = int16_t(y + bounce.stepY);
      uint8_t* screen = &window[y * 320 + x];
      for (int row = 0; row < side; ++row) std::memcpy(&saved[row * side], screen + row * 320, side);
      for (int row = 0; row < side; ++row) std::memcpy(screen + row * 320, ballImage[row], side);
    }
    benchmark::DoNotOptimize(window.data());
    benchmark::DoNotOptimize(saved);
    benchmark::ClobberMemory();
  }
  bench::setItemsPerIteration(state, stepsPerIteration);
}
BENCHMARK(copyTwoHundredBytes);

}  // namespace
