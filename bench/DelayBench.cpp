// delayMs(10) a hundred times, as the ball demos pace their steps: the wall time of the
// whole against one second, and the CPU time that waiting uses.
//
// The wait is the one that the interactive hosts make: sleep towards a deadline on the
// steady clock in short steps (between which a host keeps its window alive), never
// spinning.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>

#include "Measurements.hpp"

namespace {

constexpr int delays = 100;
constexpr uint16_t delayMsEach = 10;

void sleepToDeadline(uint16_t milliseconds) {
  using Clock = std::chrono::steady_clock;
  constexpr auto step = std::chrono::milliseconds(4);
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  for (Clock::time_point now = Clock::now(); now < deadline; now = Clock::now()) {
    std::this_thread::sleep_until(std::min(deadline, now + step));
  }
}

void delayHundredTimes(benchmark::State& state) {
  for (auto _ : state) {
    for (int i = 0; i < delays; ++i) sleepToDeadline(delayMsEach);
  }
  bench::setItemsPerIteration(state, delays);
}
BENCHMARK(delayHundredTimes)->Iterations(1)->Repetitions(1)->UseRealTime()->MeasureProcessCPUTime();

}  // namespace
