/*
 * Collects the finished runs of each benchmark by function name and reduces them to single figures
 * on request. ReportRuns fills the map as results arrive, so queries belong after the benchmarks
 * have run. The lookups change nothing, and a name without runs gives an empty result instead of
 * an error.
 */
#include "bench/Measurements.hpp"

#include <algorithm>

namespace bench {

namespace {
constexpr const char* itemsCounter = "items";
}

void setItemsPerIteration(benchmark::State& state, double items) { state.counters[itemsCounter] = items; }

void Measurements::ReportRuns(const std::vector<Run>& runs) {
  for (const Run& run : runs) {
    // The library also reports aggregates such as mean and median as runs; letting them in would
    // mix them with the real repetitions. Runs of one function with different arguments share an
    // entry.
    if (run.run_type == Run::RT_Iteration) runs_[run.run_name.function_name].push_back(run);
  }
}

std::string Measurements::error(const std::string& name) const {
  auto found = runs_.find(name);
  if (found == runs_.end()) return {};
  for (const Run& run : found->second) {
    if (run.error_occurred) return run.error_message;
  }
  return {};
}

std::string Measurements::label(const std::string& name) const {
  auto found = runs_.find(name);
  if (found == runs_.end() || found->second.empty()) return {};
  return found->second.front().report_label;
}

std::optional<double> Measurements::bestPerItem(const std::string& name, bool cpu) const {
  auto found = runs_.find(name);
  if (found == runs_.end()) return std::nullopt;
  std::optional<double> best;
  for (const Run& run : found->second) {
    // A run without iterations would divide by zero below.
    if (run.error_occurred || run.iterations == 0) continue;
    auto items = run.counters.find(itemsCounter);
    // A benchmark that set no item count is measured per iteration.
    double perIteration = items != run.counters.end() ? items->second.value : 1.0;
    double seconds = cpu ? run.cpu_accumulated_time : run.real_accumulated_time;
    // The accumulated time covers the whole run: 0.5 s over 1000 iterations of 4096 items is
    // 500000 ns an iteration, about 122 ns an item.
    double ns = seconds * 1e9 / double(run.iterations) / perIteration;
    best = best ? std::min(*best, ns) : ns;
  }
  return best;
}

std::optional<double> Measurements::cpuNsPerItem(const std::string& name) const { return bestPerItem(name, true); }
std::optional<double> Measurements::realNsPerItem(const std::string& name) const { return bestPerItem(name, false); }

std::optional<double> Measurements::counter(const std::string& name, const std::string& key) const {
  auto found = runs_.find(name);
  if (found == runs_.end()) return std::nullopt;
  std::optional<double> best;
  for (const Run& run : found->second) {
    auto value = run.counters.find(key);
    if (run.error_occurred || value == run.counters.end()) continue;
    best = best ? std::min(*best, value->second.value) : value->second.value;
  }
  return best;
}

std::map<std::string, double> Measurements::countersStartingWith(const std::string& name,
                                                                 const std::string& prefix) const {
  std::map<std::string, double> values;
  auto found = runs_.find(name);
  if (found == runs_.end()) return values;
  for (const Run& run : found->second) {
    if (run.error_occurred) continue;
    for (const auto& [key, counter] : run.counters) {
      if (key.compare(0, prefix.size(), prefix) != 0) continue;
      auto [entry, added] = values.emplace(key, counter.value);
      // emplace leaves an existing value alone, so a later repetition lowers it here. Each key's
      // minimum may come from a different repetition.
      if (!added) entry->second = std::min(entry->second, counter.value);
    }
  }
  return values;
}

}  // namespace bench
