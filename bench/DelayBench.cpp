// delayMs(10) a hundred times, as the ball demos pace their steps, through the host
// that a person's run uses (the interactive host, here in text mode with no window):
// the wall time of the whole against one second, and the CPU time that waiting uses.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/Measurements.hpp"
#include "hosts/interactive/DesktopHost.hpp"
#include "machine/Machine.hpp"
#include "platform/Timing.hpp"

namespace {

constexpr int delays = 100;
constexpr uint16_t delayMsEach = 10;

void delayHundredTimes(benchmark::State& state) {
  pc::resetMachine();
  std::unique_ptr<pc::InteractiveHost> openedHost =
      pc::openDesktopHost(pc::machine(), pc::lentPolls, "pcsim_bench");
  pc::InteractiveHost& host = *openedHost;
  pc::setHost(&host);
  for (auto _ : state) {
    for (int i = 0; i < delays; ++i) delayMs(delayMsEach);
  }
  pc::setHost(nullptr);
  bench::setItemsPerIteration(state, delays);
}
BENCHMARK(delayHundredTimes)->Iterations(1)->Repetitions(1)->UseRealTime()->MeasureProcessCPUTime();

}  // namespace
