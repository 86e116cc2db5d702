#pragma once
// A headless host with an empty script, installed for a benchmark on a fresh machine,
// so that every keyboard poll costs what it costs in a scripted run. A run is stopped
// 10 s of virtual time after its script has run out, and each poll moves the clock by
// 1 us, so the run starts over with a new host (outside the timed part) before that.

#include <benchmark/benchmark.h>

#include <optional>

#include "hosts/headless/HeadlessHost.hpp"

namespace bench {

class HeadlessRun {
 public:
  HeadlessRun();
  ~HeadlessRun();
  HeadlessRun(const HeadlessRun&) = delete;
  HeadlessRun& operator=(const HeadlessRun&) = delete;

  // Call between timed batches of polls; a batch may poll up to a million times.
  void renewWhenDue(benchmark::State& state);

 private:
  void install();

  pc::Script emptyScript_;
  std::optional<pc::HeadlessHost> host_;
};

}  // namespace bench
