// Runs every benchmark with a reporter that only gathers, then prints one table: each
// hot path against its bare loop, with the ratio and its target.
//
// A process can run at one of several speeds that stays with it for its life (where
// the processor places the program's data decides it), so the benchmarks run in
// several processes one after another, five by default (--processes=N), and the table
// shows the smallest and largest ratio over them; a target holds only when the largest
// does. Within a process, the repetitions of all benchmarks are interleaved in random
// order, so that a busy moment of a shared machine falls on paths and baselines alike;
// each figure is the best repetition. Google Benchmark's own flags still work
// (--benchmark_filter=...), given after these defaults.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/Comparisons.hpp"
#include "bench/Measurements.hpp"

extern char** environ;

namespace {

constexpr const char* processesFlag = "--processes=";
// Given to the processes that the first one starts: measure, and write the outcomes.
constexpr const char* outcomesFlag = "--write-outcomes";

// Runs this program once more with the same flags, for its outcomes.
bool outcomesOfAnotherProcess(const std::vector<char*>& flags, std::vector<bench::Outcome>& outcomes) {
  int output[2];
  if (pipe(output) != 0) return false;
  std::string self = "/proc/self/exe";
  std::string outcomesText = outcomesFlag;
  std::vector<char*> arguments{self.data(), outcomesText.data()};
  for (char* flag : flags) arguments.push_back(flag);
  arguments.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, output[0]);
  pid_t child;
  int spawned = posix_spawn(&child, self.c_str(), &actions, nullptr, arguments.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(output[1]);
  std::string text;
  if (spawned == 0) {
    char buffer[4096];
    ssize_t got;
    while ((got = read(output[0], buffer, sizeof buffer)) > 0) text.append(buffer, size_t(got));
  }
  close(output[0]);
  int status = 0;
  if (spawned != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return false;
  }
  return bench::readOutcomes(text, outcomes);
}

}  // namespace

int main(int argc, char* argv[]) {
  int processes = 5;
  bool writeOutcomes = false;
  std::vector<char*> flags;  // for Google Benchmark, and for the other processes
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], processesFlag, std::strlen(processesFlag)) == 0) {
      processes = std::atoi(argv[i] + std::strlen(processesFlag));
      if (processes < 1) {
        std::fprintf(stderr, "%s: %s takes a number of processes, 1 or more\n", argv[0], processesFlag);
        return 1;
      }
    } else if (std::strcmp(argv[i], outcomesFlag) == 0) {
      writeOutcomes = true;
    } else {
      flags.push_back(argv[i]);
    }
  }

  if (!writeOutcomes && processes > 1) {
    std::fprintf(stderr, "Running the benchmarks in %d processes, one after another (about %d seconds)...\n", processes,
                 processes * 15);
    std::vector<std::vector<bench::Outcome>> outcomes(static_cast<size_t>(processes));
    for (std::vector<bench::Outcome>& process : outcomes) {
      if (!outcomesOfAnotherProcess(flags, process)) {
        std::fprintf(stderr, "%s: a benchmark process failed\n", argv[0]);
        return 1;
      }
    }
    bench::printTable(outcomes, std::cout);
    return 0;
  }

  char repetitions[] = "--benchmark_repetitions=5";
  char interleaved[] = "--benchmark_enable_random_interleaving=true";
  char minimumTime[] = "--benchmark_min_time=0.05";
  std::vector<char*> arguments{argv[0], repetitions, interleaved, minimumTime};
  arguments.insert(arguments.end(), flags.begin(), flags.end());
  arguments.push_back(nullptr);
  int count = int(arguments.size()) - 1;

  benchmark::Initialize(&count, arguments.data());
  if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) return 1;
  if (!writeOutcomes) std::fprintf(stderr, "Running the benchmarks (about 15 seconds)...\n");
  bench::Measurements measurements;
  benchmark::RunSpecifiedBenchmarks(&measurements);
  std::vector<bench::Outcome> outcomes = bench::outcomesOf(measurements);
  if (writeOutcomes) {
    bench::writeOutcomes(outcomes, std::cout);
  } else {
    bench::printTable({outcomes}, std::cout);
  }
  benchmark::Shutdown();
  return 0;
}
