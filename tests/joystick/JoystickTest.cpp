// The joystick module against the emulated game port and BIOS joystick service.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "joystick/Joystick.hpp"
#include "machine/GamePort.hpp"
#include "machine/Machine.hpp"
#include "tests/support/FreshMachine.hpp"

namespace {

using pc::HardwareEvent;
using Kind = pc::HardwareEvent::Kind;

// The same address serves both directions: a write fires the one-shots that time the axes, a read
// returns axis bits 0-3 and button bits 4-7.
constexpr uint16_t gamePort = 0x201;

// Both coordinates are fractions of the stick's travel, 0.0 at the left or top and 1.0 at the
// right or bottom.
struct StickAt {
  double x;
  double y;
};

// The module gives its results in global variables, and the fixture's log shows how it got them:
// port accesses, interrupt calls and changes of the interrupt flag, in order.
class JoystickTest : public pctest::FreshMachineTest {
 protected:
  // The log is hooked up after the base has set up the machine, so it starts with what the test
  // itself does.
  void SetUp() override {
    FreshMachineTest::SetUp();
    pc::machine().log = &log;
  }
  // The machine outlives the fixture and would otherwise keep a pointer to a destroyed log.
  void TearDown() override { pc::machine().log = nullptr; }

  // A stick with no position stays unattached, and its axis bits then read 1 without end once the
  // port is fired.
  static void attach(pc::Stick stick, std::optional<StickAt> at) {
    if (at) pc::machine().gamePort.attach(stick, at->x, at->y);
  }
  // The order A X, A Y, B X, B Y is also that of bits 0 to 3 in axisMask and in the port's byte,
  // so index i here belongs to mask bit 1 << i.
  static std::array<uint16_t, 4> positions() { return {joyAX, joyAY, joyBX, joyBY}; }
  size_t count(Kind kind) const {
    return size_t(std::count_if(log.begin(), log.end(), [&](const HardwareEvent& e) { return e.kind == kind; }));
  }

  pc::HardwareLog log;
};

// One game-port read: the sticks, the mask left by earlier reads, and what it finds.
struct PortReadCase {
  // Becomes part of the test's name, so it may hold only letters, digits and underscores, and no
  // two cases may share it.
  std::string name;
  std::optional<StickAt> stickA;
  std::optional<StickAt> stickB;
  // Nonzero times all four axes and builds the mask anew; 0 times only the axes in maskBefore.
  int16_t calibrate;
  uint8_t maskBefore;
  std::array<uint16_t, 4> expected;
  uint8_t maskAfter;
  // One more than the longest count, because a last read has to find the bits clear; it is 65536
  // when an axis never runs out. That number does not fit in 16 bits, hence size_t.
  size_t portReads;
};

class GamePortRead : public JoystickTest, public ::testing::WithParamInterface<PortReadCase> {};

TEST_P(GamePortRead, CountsPassesWhileEachAxisBitReadsOne) {
  const PortReadCase& c = GetParam();
  attach(pc::Stick::A, c.stickA);
  attach(pc::Stick::B, c.stickB);
  usePort = 1;
  axisMask = c.maskBefore;
  joyAX = joyAY = joyBX = joyBY = 0x5A5A;  // left over from an earlier read

  readJoystick(c.calibrate);

  // An axis that is not counted must come back as 0 and not as the old 0x5A5A, so a read has to
  // clear all four values, also those outside the mask.
  EXPECT_EQ(positions(), c.expected);
  EXPECT_EQ(axisMask, c.maskAfter);
  EXPECT_EQ(count(Kind::PortRead), c.portReads);
  // The port is fired once per read: another write would start the one-shots again in the middle
  // of the count. The BIOS takes no part in this method.
  EXPECT_EQ(count(Kind::PortWrite), 1u);
  EXPECT_EQ(count(Kind::Interrupt), 0u);
}

// Taken from the emulated port's own scale, so the table follows it if it changes. At present
// these are 500, 250, 1000 and 1 reads.
const uint16_t half = pc::oneShotReads(0.5);
const uint16_t quarter = pc::oneShotReads(0.25);
const uint16_t full = pc::oneShotReads(1.0);
const uint16_t least = pc::oneShotReads(0.0);

// In BothCalibrating the axes run out after 500, 250, 1000 and 1 passes, each count stopping when
// its bit drops. Read 1001 finds all four clear and ends the loop, and every axis stays in the
// mask. In OnlyACalibrating B's bits never drop, so the loop ends when the 16-bit count wraps
// after 65536 passes, with no further read, and mask 0x03 is left. The next read with that mask
// needs only 501 port reads.
INSTANTIATE_TEST_SUITE_P(
    Cases, GamePortRead,
    ::testing::Values(
        // No stick never runs out: 65536 passes count as 0 in 16 bits.
        PortReadCase{"NothingAttachedCalibrating", {}, {}, 1, 0x00, {0, 0, 0, 0}, 0x00, 65536},
        PortReadCase{"NothingAttachedWithAllAxesInMask", {}, {}, 0, 0x0F, {0, 0, 0, 0}, 0x0F, 65536},
        // An empty mask: one port read and no pass, before or after calibration.
        PortReadCase{"NotCalibratedYet", StickAt{0.5, 0.5}, StickAt{0.5, 0.5}, 0, 0x00, {0, 0, 0, 0}, 0x00, 1},
        // Joystick A alone: B's bits hold the loop to the bound, then leave the mask.
        PortReadCase{"OnlyACalibrating", StickAt{0.5, 0.25}, {}, 1, 0x00, {half, quarter, 0, 0}, 0x03, 65536},
        PortReadCase{
            "OnlyAWithItsMask", StickAt{0.5, 0.25}, {}, 0, 0x03, {half, quarter, 0, 0}, 0x03, size_t(half) + 1},
        PortReadCase{"BothCalibrating",
                     StickAt{0.5, 0.25},
                     StickAt{1.0, 0.0},
                     1,
                     0x00,
                     {half, quarter, full, least},
                     0x0F,
                     size_t(full) + 1},
        // The smallest count an attached axis gives still keeps it in the mask.
        PortReadCase{"OnlyBAtTopLeft", {}, StickAt{0.0, 0.0}, 1, 0x00, {0, 0, least, least}, 0x0C, 65536},
        // Axes outside the mask are not counted, whatever their bits read.
        PortReadCase{
            "MaskWithOneAxis", StickAt{0.5, 0.25}, StickAt{1.0, 1.0}, 0, 0x04, {0, 0, full, 0}, 0x04, size_t(full) + 1},
        // Calibrating ignores the mask left before and times all four axes again.
        PortReadCase{"RecalibratingWidensMask",
                     StickAt{0.25, 0.5},
                     StickAt{0.5, 0.25},
                     1,
                     0x01,
                     {quarter, half, half, quarter},
                     0x0F,
                     size_t(half) + 1}),
    [](const ::testing::TestParamInfo<PortReadCase>& info) { return info.param.name; });

// Interrupts have to be off from before the firing write until the last read. A handler running in
// between would use up one-shot time without counting passes, and the position would come out too
// small.
TEST_F(JoystickTest, TimingLoopRunsWithInterruptsDisabledFromTheFiringWrite) {
  pc::machine().gamePort.attach(pc::Stick::A, 0.003, 0.002);  // 3 and 2 reads
  usePort = 1;
  axisMask = 0x03;

  readJoystick(0);

  // Bits 2-3 read 1 (no stick B) but lie outside the mask; bits 4-7 are the buttons, up.
  const pc::HardwareLog expected = {
      {Kind::DisableInterrupts, 0, 0, true},   {Kind::PortWrite, gamePort, 0x00, false},
      {Kind::PortRead, gamePort, 0xFF, false}, {Kind::PortRead, gamePort, 0xFF, false},
      {Kind::PortRead, gamePort, 0xFD, false}, {Kind::PortRead, gamePort, 0xFC, false},
      {Kind::EnableInterrupts, 0, 0, false},
  };
  // The last field of an event is the interrupt flag as the event found it, so it is true for the
  // disable and false for the enable. The reads trace the count: 0xFF twice counts both axes, 0xFD
  // has Y's bit down and counts X alone, 0xFC ends the loop, giving X 3 and Y 2.
  EXPECT_EQ(log, expected);
  EXPECT_TRUE(pc::machine().interruptsEnabled);
  EXPECT_EQ(positions(), (std::array<uint16_t, 4>{3, 2, 0, 0}));
}

// The port method does not save the flag and put it back, it simply enables at the end. Code that
// calls it with interrupts off gets them back on.
TEST_F(JoystickTest, TimingLoopEnablesInterruptsEvenIfTheyWereOffBefore) {
  pc::machine().interruptsEnabled = false;
  usePort = 1;

  readJoystick(1);

  // Stops the test here, since front and back of an empty log are undefined.
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front().kind, Kind::DisableInterrupts);
  EXPECT_EQ(log.back().kind, Kind::EnableInterrupts);
  EXPECT_EQ(count(Kind::DisableInterrupts), 1u);
  EXPECT_EQ(count(Kind::EnableInterrupts), 1u);
  EXPECT_TRUE(pc::machine().interruptsEnabled);
}

// Calibration finds no axis and leaves an empty mask, so the next read fires the port, reads it
// once and has nothing to wait for. Clearing the log in between keeps the 65536 calibration reads
// out of the count.
TEST_F(JoystickTest, AfterCalibratingWithNothingAttachedTheNextReadReturnsAtOnce) {
  usePort = 1;
  readJoystick(1);
  ASSERT_EQ(axisMask, 0x00);
  log.clear();

  readJoystick(0);

  EXPECT_EQ(positions(), (std::array<uint16_t, 4>{0, 0, 0, 0}));
  EXPECT_EQ(count(Kind::PortRead), 1u);
}

// The mask changes only on calibration. Stick B is there for the second read, but its bits are
// outside mask 0x03 and its values stay 0 until the program calibrates again.
TEST_F(JoystickTest, AxisLeftOutStaysOutWhenAStickIsAttachedLater) {
  pc::machine().gamePort.attach(pc::Stick::A, 0.5, 0.5);
  usePort = 1;
  readJoystick(1);
  ASSERT_EQ(axisMask, 0x03);

  pc::machine().gamePort.attach(pc::Stick::B, 0.25, 0.25);
  // Attaching a stick that is already attached moves it, so the new counts show that A was really
  // timed again.
  pc::machine().gamePort.attach(pc::Stick::A, 0.25, 1.0);
  log.clear();
  readJoystick(0);

  EXPECT_EQ(positions(), (std::array<uint16_t, 4>{quarter, full, 0, 0}));
  EXPECT_EQ(axisMask, 0x03);
  EXPECT_EQ(count(Kind::PortRead), size_t(full) + 1);
}

// The BIOS method: calibrate plays no part and the mask is left alone.
class BiosRead : public JoystickTest, public ::testing::WithParamInterface<int16_t> {};

// usePort is left at its start value 0, which selects the BIOS. Mask 0x05 would leave A Y out of a
// port read, yet A Y is stored, so the mask is not consulted. Stick B is not attached, and its
// zeros replace the old 0x5A5A.
TEST_P(BiosRead, StoresTheFourRegistersOfTheBiosCall) {
  pc::machine().gamePort.attach(pc::Stick::A, 0.25, 1.0);
  axisMask = 0x05;
  joyBX = joyBY = 0x5A5A;

  readJoystick(GetParam());

  EXPECT_EQ(positions(), (std::array<uint16_t, 4>{pc::biosPositionX(0.25), pc::biosPositionY(1.0), 0, 0}));
  EXPECT_EQ(axisMask, 0x05);
  // One INT 15h with AH=84h and nothing else: no port access and no change of the interrupt flag.
  const pc::HardwareLog expected = {{Kind::Interrupt, 0x15, 0x84, true}};
  EXPECT_EQ(log, expected);
}

INSTANTIATE_TEST_SUITE_P(Calibrate, BiosRead, ::testing::Values(int16_t(0), int16_t(1), int16_t(-1)));

// The module's globals are put back along with the machine, so no test inherits a mask or method
// from the one before. Each is first given a value other than its start value, or the check would
// prove nothing.
TEST_F(JoystickTest, ResetMachineGivesTheModuleItsStartValues) {
  usePort = 1;
  axisMask = 0x05;
  joyAX = 1;
  joyAY = 2;
  joyBX = 3;
  joyBY = 4;
  pc::resetMachine();
  EXPECT_EQ(usePort, 0);
  EXPECT_EQ(axisMask, 0);
  EXPECT_EQ(positions(), (std::array<uint16_t, 4>{0, 0, 0, 0}));
}

// Unlike the port method, the BIOS method leaves a disabled interrupt flag disabled.
TEST_F(JoystickTest, BiosReadLeavesInterruptsAsTheyWere) {
  pc::machine().interruptsEnabled = false;
  pc::machine().gamePort.attach(pc::Stick::B, 1.0, 0.0);

  readJoystick(1);

  EXPECT_FALSE(pc::machine().interruptsEnabled);
  EXPECT_EQ(positions(), (std::array<uint16_t, 4>{0, 0, pc::biosPositionX(1.0), pc::biosPositionY(0.0)}));
}

// The port shows a held button as 0, but the result has it as 1, limited to the bits of the mask.
// With B2 held the port gives 0x7F; inverted in 16 bits that is 0xFF80, and with mask 0xAB80 the
// result is 0xAB80. Bits 8-15 of the mask thus come back set, whatever the buttons do.
struct ButtonCase {
  std::string name;
  uint16_t mask;
  std::array<bool, 4> held;  // A1, A2, B1, B2
  uint16_t expected;
};

// Pairs each button case with both values of usePort, since the two methods must give the same
// answer.
class ButtonRead : public JoystickTest, public ::testing::WithParamInterface<std::tuple<ButtonCase, uint8_t>> {};

TEST_P(ButtonRead, GivesTheAskedForButtonsThatAreHeld) {
  const auto& [c, method] = GetParam();
  for (int button = 0; button < 4; ++button) pc::machine().gamePort.setButton(button, c.held[button]);
  usePort = method;

  EXPECT_EQ(readButtons(c.mask), c.expected);

  const pc::HardwareLog bios = {{Kind::Interrupt, 0x15, 0x84, true}};
  // The buttons are still held after readButtons, so asking for their bits now gives what its port
  // read saw.
  uint8_t bits = pc::machine().gamePort.buttonBits() | 0x0F;  // fired, no stick attached
  const pc::HardwareLog port = {{Kind::PortWrite, gamePort, 0x00, true}, {Kind::PortRead, gamePort, bits, true}};
  EXPECT_EQ(log, method != 0 ? port : bios);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ButtonRead,
    ::testing::Combine(::testing::Values(ButtonCase{"NoneHeld", 0xF0, {false, false, false, false}, 0x00},
                                         ButtonCase{"A2Held", 0xF0, {false, true, false, false}, 0x20},
                                         ButtonCase{"A2HeldAskingForA1", 0x10, {false, true, false, false}, 0x00},
                                         ButtonCase{"AllHeld", 0xF0, {true, true, true, true}, 0xF0},
                                         ButtonCase{"B1HeldAskingForB", 0xC0, {true, false, true, false}, 0x40},
                                         ButtonCase{"HighBitsComeBack", 0xAB80, {false, false, false, true}, 0xAB80}),
                       ::testing::Values(uint8_t(0), uint8_t(1))),
    [](const auto& info) {
      // Without the suffix the two runs of a case would share a name, which GoogleTest does not
      // accept.
      return std::get<0>(info.param).name + (std::get<1>(info.param) != 0 ? "ByPort" : "ByBios");
    });

struct IntoCase {
  std::string name;
  std::array<bool, 4> given;  // which of A X, A Y, B X, B Y is asked for
};

class ReadInto : public JoystickTest, public ::testing::WithParamInterface<IntoCase> {};

// usePort is 1 here and would send readJoystick to the port, but this call goes to the BIOS all
// the same. It also leaves the module's own four positions and the mask as they were, so it can be
// used between calibrated reads without disturbing them.
TEST_P(ReadInto, FillsOnlyTheGivenValuesByTheBiosWhateverUsePortHolds) {
  pc::machine().gamePort.attach(pc::Stick::A, 0.25, 0.5);
  pc::machine().gamePort.attach(pc::Stick::B, 1.0, 0.0);
  usePort = 1;
  axisMask = 0x0F;
  joyAX = 11;
  joyAY = 22;
  joyBX = 33;
  joyBY = 44;
  constexpr uint16_t untouched = 0xBEEF;
  std::array<uint16_t, 4> values{untouched, untouched, untouched, untouched};
  // An axis that is not asked for is passed as null, which the call must skip.
  auto pointer = [&](int axis) { return GetParam().given[axis] ? &values[axis] : nullptr; };

  readJoystickInto(pointer(0), pointer(1), pointer(2), pointer(3));

  const std::array<uint16_t, 4> bios = {pc::biosPositionX(0.25), pc::biosPositionY(0.5), pc::biosPositionX(1.0),
                                        pc::biosPositionY(0.0)};
  for (int axis = 0; axis < 4; ++axis) {
    EXPECT_EQ(values[axis], GetParam().given[axis] ? bios[axis] : untouched) << "axis " << axis;
  }
  // The interrupt is called once however many values are asked for, even when all four pointers
  // are null.
  const pc::HardwareLog expected = {{Kind::Interrupt, 0x15, 0x84, true}};
  EXPECT_EQ(log, expected);
  EXPECT_EQ(positions(), (std::array<uint16_t, 4>{11, 22, 33, 44}));
  EXPECT_EQ(axisMask, 0x0F);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadInto,
                         ::testing::Values(IntoCase{"All", {true, true, true, true}},
                                           IntoCase{"JoystickAOnly", {true, true, false, false}},
                                           IntoCase{"BYOnly", {false, false, false, true}},
                                           IntoCase{"NoneStillCallsTheBios", {false, false, false, false}}),
                         [](const ::testing::TestParamInfo<IntoCase>& info) { return info.param.name; });

}  // namespace
