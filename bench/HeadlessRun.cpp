#include "bench/HeadlessRun.hpp"

#include <variant>

#include "machine/Machine.hpp"

namespace bench {

namespace {
constexpr uint64_t renewAtUs = pc::HeadlessHost::overrunUs - 1'000'000;
}

HeadlessRun::HeadlessRun() : emptyScript_(std::get<pc::Script>(pc::parseScript(""))) {
  pc::resetMachine();
  install();
}

HeadlessRun::~HeadlessRun() { pc::setHost(nullptr); }

void HeadlessRun::install() {
  host_.emplace(pc::machine(), emptyScript_, "benchmark", ".");
  pc::setHost(&*host_);
  host_->start();
}

void HeadlessRun::renewWhenDue(benchmark::State& state) {
  if (host_->clockUs() < renewAtUs) return;
  state.PauseTiming();
  install();
  state.ResumeTiming();
}

}  // namespace bench
