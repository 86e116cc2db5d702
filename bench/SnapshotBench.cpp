// One snapshot of a mode 13h screen as a scripted run writes it: the picture as PNG,
// video memory, DAC, text screen and state, five new files in a folder of the system's
// temporary area. The files of a batch are removed between batches, outside the timing.
// The screen is black with random pixels in its first 1000 bytes, or (the most the PNG
// encoder can be made to work) random pixels everywhere.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "bench/Measurements.hpp"
#include "hosts/headless/Snapshot.hpp"
#include "machine/Machine.hpp"

namespace {

constexpr int snapshotsPerBatch = 20;

void drawRandomPixels(pc::Machine& machine, int bytes) {
  std::mt19937 random(5);
  for (int i = 0; i < bytes; ++i) machine.vga.videoWindow[i] = uint8_t(random());
}

void writeSnapshots(benchmark::State& state, int randomBytes) {
  pc::resetMachine();
  pc::machine().vga.setMode(pc::graphicsMode, false);
  drawRandomPixels(pc::machine(), randomBytes);
  std::string folderTemplate = (std::filesystem::temp_directory_path() / "pcsim-snapshots-XXXXXX").string();
  if (mkdtemp(folderTemplate.data()) == nullptr) {
    state.SkipWithError("cannot make a folder for the snapshots");
    return;
  }
  const std::filesystem::path folder = folderTemplate;
  int batch = 0;
  for (auto _ : state) {
    for (int i = 0; i < snapshotsPerBatch; ++i) {
      std::string error;
      if (!pc::writeSnapshot(pc::machine(), folder, "s" + std::to_string(batch) + "-" + std::to_string(i), {}, error)) {
        state.SkipWithError(error.c_str());
        break;
      }
    }
    state.PauseTiming();
    for (const auto& entry : std::filesystem::directory_iterator(folder)) std::filesystem::remove(entry.path());
    ++batch;
    state.ResumeTiming();
  }
  std::filesystem::remove_all(folder);
  bench::setItemsPerIteration(state, snapshotsPerBatch);
}
void writeSnapshots(benchmark::State& state) { writeSnapshots(state, pc::screenBytes / 64); }
void writeSnapshotsOfRandomPixels(benchmark::State& state) { writeSnapshots(state, pc::screenBytes); }
BENCHMARK(writeSnapshots)->UseRealTime();
BENCHMARK(writeSnapshotsOfRandomPixels)->UseRealTime();

}  // namespace
