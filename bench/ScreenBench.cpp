// Turning the 64000-byte mode 13h frame and the DAC into 32-bit colours, as the window
// does for every frame it shows, against a plain loop through a 256-entry table.

#include <benchmark/benchmark.h>

#include <array>
#include <random>
#include <vector>

#include "bench/Measurements.hpp"
#include "hosts/common/ScreenImage.hpp"
#include "machine/Machine.hpp"

namespace {

constexpr int framePixels = pc::screenBytes;

// Random palette indices in the frame, and a DAC that is not all black.
void fillRandomFrame(pc::Machine& machine) {
  std::mt19937 random(4);
  for (int i = 0; i < framePixels; ++i) machine.vga.videoWindow[i] = uint8_t(random());
  for (int entry = 0; entry < 256; ++entry) {
    machine.writePort(pc::dacWriteIndexPort, uint8_t(entry));
    for (int component = 0; component < 3; ++component) {
      machine.writePort(pc::dacDataPort, uint8_t(random() % 64));
    }
  }
}

void renderFrame(benchmark::State& state) {
  pc::resetMachine();
  pc::machine().vga.setMode(pc::graphicsMode, false);
  fillRandomFrame(pc::machine());
  pc::ScreenImage image;
  for (auto _ : state) {
    pc::renderScreen(pc::machine(), image);
    benchmark::DoNotOptimize(image.pixels.data());
    benchmark::ClobberMemory();
  }
  bench::setItemsPerIteration(state, 1);
}
BENCHMARK(renderFrame);

void tableLookupFrame(benchmark::State& state) {
  std::mt19937 random(4);
  std::vector<uint8_t> frame(framePixels);
  for (uint8_t& index : frame) index = uint8_t(random());
  std::array<uint32_t, 256> table;
  for (uint32_t& colour : table) colour = 0xFF000000u | (random() & 0xFFFFFFu);
  std::vector<uint32_t> pixels(framePixels);
  for (auto _ : state) {
    for (int i = 0; i < framePixels; ++i) pixels[i] = table[frame[i]];
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
  bench::setItemsPerIteration(state, 1);
}
BENCHMARK(tableLookupFrame);

}  // namespace
