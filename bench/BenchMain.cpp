// Runs every benchmark with a reporter that only gathers, then prints one table: each
// hot path against its bare loop, with the ratio and its target.
//
// The repetitions of all benchmarks are interleaved in random order, so that a busy
// moment of a shared machine falls on paths and baselines alike; each figure is the
// best repetition. Google Benchmark's own flags still work (--benchmark_filter=...),
// given after these defaults.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <iostream>
#include <vector>

#include "Comparisons.hpp"
#include "Measurements.hpp"

int main(int argc, char* argv[]) {
  char repetitions[] = "--benchmark_repetitions=5";
  char interleaved[] = "--benchmark_enable_random_interleaving=true";
  char minimumTime[] = "--benchmark_min_time=0.05";
  std::vector<char*> arguments{argv[0], repetitions, interleaved, minimumTime};
  for (int i = 1; i < argc; ++i) arguments.push_back(argv[i]);
  arguments.push_back(nullptr);
  int count = int(arguments.size()) - 1;

  benchmark::Initialize(&count, arguments.data());
  if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) return 1;
  std::fprintf(stderr, "Running the benchmarks (about 15 seconds)...\n");
  bench::Measurements measurements;
  benchmark::RunSpecifiedBenchmarks(&measurements);
  bench::printTable(measurements, std::cout);
  benchmark::Shutdown();
  return 0;
}
