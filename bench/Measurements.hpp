#pragma once
// The runs of every benchmark, gathered by a reporter that prints nothing, and the
// figures that the table reads from them. Each figure is the best of the repetitions:
// a shared machine only ever adds time to a run, so the smallest time is the one least
// disturbed.

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bench {

// Says how many items (pixels, passes, frames) one iteration of the benchmark handles.
void setItemsPerIteration(benchmark::State& state, double items);

class Measurements : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>& runs) override;

  bool ran(const std::string& name) const { return runs_.count(name) != 0; }
  // The message of a benchmark that stopped with an error; empty when none did.
  std::string error(const std::string& name) const;
  // Nanoseconds per item, of CPU time (the thread's, or the process's where the
  // benchmark asks for it) and of wall time, in the best repetition.
  std::optional<double> cpuNsPerItem(const std::string& name) const;
  std::optional<double> realNsPerItem(const std::string& name) const;
  // The label that a benchmark gave its runs; empty when none.
  std::string label(const std::string& name) const;
  // The smallest value of a counter over the repetitions.
  std::optional<double> counter(const std::string& name, const std::string& key) const;
  // The smallest value of every counter whose key starts with prefix, by key.
  std::map<std::string, double> countersStartingWith(const std::string& name, const std::string& prefix) const;

 private:
  std::optional<double> bestPerItem(const std::string& name, bool cpu) const;

  std::map<std::string, std::vector<Run>> runs_;  // by function name
};

}  // namespace bench
