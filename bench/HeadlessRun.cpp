/*
 * Builds a script once, then installs a host that plays it and replaces that host whenever its
 * clock reaches the renewal time.
 */
#include "bench/HeadlessRun.hpp"

#include <algorithm>
#include <string>
#include <variant>

#include "machine/Machine.hpp"

namespace bench {

namespace {

// The second held back covers a batch of a million polls at 1 us each.
constexpr uint64_t emptyScriptRenewAtUs = pc::HeadlessHost::overrunUs - 1'000'000;
constexpr uint64_t mostKeys = 100'000;

pc::Script parsed(const std::string& text) { return std::get<pc::Script>(pc::parseScript(text)); }

// pollsPerKey must not be zero. At 1000 the quotient decides, 9000 keys; below 90 the cap of
// 100000 does.
uint64_t keyCount(uint32_t pollsPerKey) { return std::min<uint64_t>(mostKeys, emptyScriptRenewAtUs / pollsPerKey); }

std::string keysEvery(uint32_t pollsPerKey) {
  std::string text;
  for (uint64_t key = 0; key < keyCount(pollsPerKey); ++key)
    text += "wait " + std::to_string(pollsPerKey) + "us\nkey a\n";
  return text;
}

}  // namespace

HeadlessRun::HeadlessRun() : script_(parsed("")), renewAtUs_(emptyScriptRenewAtUs) {
  pc::resetMachine();
  install();
}

// Renewed two keys before the last, so that a loop never runs past the script.
HeadlessRun::HeadlessRun(uint32_t pollsPerKey)
    : script_(parsed(keysEvery(pollsPerKey))), renewAtUs_((keyCount(pollsPerKey) - 2) * pollsPerKey) {
  pc::resetMachine();
  install();
}

HeadlessRun::~HeadlessRun() { pc::setHost(nullptr); }

void HeadlessRun::install() {
  host_.emplace(pc::machine(), script_, "benchmark", ".");
  pc::setHost(&*host_);
  host_->start();
}

void HeadlessRun::renewWhenDue(benchmark::State& state) {
  if (host_->clockUs() < renewAtUs_) return;
  state.PauseTiming();
  // Only the host is new: the machine keeps its state, and polls() follows the new host.
  install();
  state.ResumeTiming();
}

}  // namespace bench
