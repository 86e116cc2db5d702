#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
#include <utility>

#include "machine/HardwareLog.hpp"
#include "machine/Machine.hpp"
#include "programs/joypots/OneShotCount.hpp"
#include "tests/support/FreshMachine.hpp"

namespace {

struct StickAt {
  double x;
  double y;
};

// The port as the count finds it, the reads it makes and the counts it returns.
struct CountCase {
  const char* name;
  bool fired;
  std::optional<StickAt> stickA;
  std::optional<StickAt> stickB;
  uint32_t reads;
  std::array<uint16_t, 4> counts;
};

void PrintTo(const CountCase& c, std::ostream* out) { *out << c.name; }

class OneShotCount : public pctest::FreshMachineTestWithParam<CountCase> {};

TEST_P(OneShotCount, CountsEachReadBeforeTestingIt) {
  const CountCase& c = GetParam();
  pc::Machine& machine = pc::machine();
  if (c.stickA) machine.gamePort.attach(pc::Stick::A, c.stickA->x, c.stickA->y);
  if (c.stickB) machine.gamePort.attach(pc::Stick::B, c.stickB->x, c.stickB->y);
  if (c.fired) machine.gamePort.fire();
  pc::HardwareLog log;
  machine.log = &log;

  std::array<uint16_t, 4> counts = countOneShotReads();
  machine.log = nullptr;

  EXPECT_EQ(counts, c.counts);
  ASSERT_EQ(log.size(), c.reads);
  for (const pc::HardwareEvent& event : log) {
    ASSERT_EQ(event.kind, pc::HardwareEvent::Kind::PortRead);
    ASSERT_EQ(event.port, 0x201);
    ASSERT_TRUE(event.interruptsEnabled);
  }
}

const CountCase countCases[] = {
    // Nothing fired the one-shots: the first read finds every axis clear and is counted.
    {"EveryAxisClearOnTheFirstRead", false, StickAt{0.5, 0.5}, std::nullopt, 1, {0, 0, 0, 0}},
    // No stick never runs out: 65536 reads, and each count wraps to 0.
    {"NothingAttached", true, std::nullopt, std::nullopt, 65536, {0, 0, 0, 0}},
    // One stick missing keeps the loop going to its bound; the other stick's counts stand.
    {"OnlyStickA", true, StickAt{0.5, 0.25}, std::nullopt, 65536, {500, 250, 0, 0}},
    {"OnlyStickB", true, std::nullopt, StickAt{0.75, 1.0}, 65536, {0, 0, 750, 1000}},
    // Both attached: the loop stops at the read after the longest one-shot runs out.
    {"BothSticks", true, StickAt{0.5, 0.25}, StickAt{0.1, 0.9}, 901, {500, 250, 100, 900}},
    {"BothSticksTopLeft", true, StickAt{0.0, 0.0}, StickAt{0.0, 0.0}, 2, {1, 1, 1, 1}},
};

INSTANTIATE_TEST_SUITE_P(Ports, OneShotCount, testing::ValuesIn(countCases),
                         [](const testing::TestParamInfo<CountCase>& info) { return info.param.name; });

// Held buttons clear bits 4 to 7; the count looks at the axis bits only.
TEST_F(OneShotCount, IgnoresTheButtonBits) {
  pc::Machine& machine = pc::machine();
  machine.gamePort.attach(pc::Stick::A, 0.5, 0.5);
  machine.gamePort.attach(pc::Stick::B, 0.5, 0.5);
  machine.gamePort.setButton(0, true);
  machine.gamePort.fire();
  pc::HardwareLog log;
  machine.log = &log;

  std::array<uint16_t, 4> counts = countOneShotReads();
  machine.log = nullptr;

  EXPECT_EQ(counts, (std::array<uint16_t, 4>{500, 500, 500, 500}));
  EXPECT_EQ(log.size(), 501u);
}

// The count leaves interrupts as it finds them: it neither masks nor unmasks them.
TEST_F(OneShotCount, LeavesTheInterruptFlagAlone) {
  pc::Machine& machine = pc::machine();
  machine.gamePort.attach(pc::Stick::A, 0.3, 0.3);
  machine.gamePort.attach(pc::Stick::B, 0.3, 0.3);
  machine.interruptsEnabled = false;
  machine.gamePort.fire();
  pc::HardwareLog log;
  machine.log = &log;

  countOneShotReads();
  machine.log = nullptr;

  EXPECT_FALSE(machine.interruptsEnabled);
  EXPECT_EQ(log.size(), 301u);
  for (const pc::HardwareEvent& event : log) EXPECT_EQ(event.kind, pc::HardwareEvent::Kind::PortRead);
}

}  // namespace
