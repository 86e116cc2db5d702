// One snapshot of a mode 13h screen as a scripted run writes it: the picture as PNG,
// video memory, DAC, text screen and state, five new files in a folder of the system's
// temporary area. The files of a batch are removed between batches, outside the timing.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "Measurements.hpp"
#include "host/Snapshot.hpp"
#include "machine/Machine.hpp"

namespace {

constexpr int snapshotsPerBatch = 20;

// Random pixels over half of the screen, the rest black: a picture that still packs.
void drawHalfRandomScreen(pc::Machine& machine) {
  std::mt19937 random(5);
  for (int i = 0; i < pc::screenBytes / 64; ++i) machine.vga.videoWindow[i] = uint8_t(random());
}

void writeSnapshots(benchmark::State& state) {
  pc::resetMachine();
  pc::machine().vga.setMode(pc::graphicsMode, false);
  drawHalfRandomScreen(pc::machine());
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
      if (!pc::writeSnapshot(pc::machine(), folder, "s" + std::to_string(batch) + "-" + std::to_string(i), {},
                             error)) {
        state.SkipWithError(error.c_str());
        break;
      }
    }
    state.PauseTiming();
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      std::filesystem::remove(entry.path());
    ++batch;
    state.ResumeTiming();
  }
  std::filesystem::remove_all(folder);
  bench::setItemsPerIteration(state, snapshotsPerBatch);
}
BENCHMARK(writeSnapshots)->UseRealTime();

}  // namespace
