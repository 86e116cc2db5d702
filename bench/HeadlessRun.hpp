#pragma once
// A headless host installed for a benchmark on a fresh machine, so that every keyboard
// poll costs what it costs in a scripted run: with an empty script, or with a key every
// so many polls, which ends a demo's loop that runs until a key is pending after that
// many passes. A run is stopped 10 s of virtual time after its script has run out, and
// each poll moves the clock by 1 us, so the run starts over with a new host (outside the
// timed part) before that.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>

#include "hosts/headless/HeadlessHost.hpp"

namespace bench {

class HeadlessRun {
 public:
  HeadlessRun();
  // A key (`key a`) at every pollsPerKey us of the virtual clock.
  explicit HeadlessRun(uint32_t pollsPerKey);
  ~HeadlessRun();
  HeadlessRun(const HeadlessRun&) = delete;
  HeadlessRun& operator=(const HeadlessRun&) = delete;

  // Call between timed batches of polls; a batch may poll up to a million times.
  void renewWhenDue(benchmark::State& state);

  // The keyboard polls of the current host so far.
  uint64_t polls() const { return host_->polls(); }

 private:
  void install();

  pc::Script script_;
  uint64_t renewAtUs_;
  std::optional<pc::HeadlessHost> host_;
};

}  // namespace bench
