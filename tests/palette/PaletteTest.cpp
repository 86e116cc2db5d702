// The palette module against the emulated DAC: which entries change, what reads back,
// the exact port sequences and the interrupt flag around them, and the null buffers.

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "machine/Machine.hpp"
#include "palette/Palette.hpp"
#include "platform/Memory.hpp"
#include "tests/support/FreshMachine.hpp"

namespace {

using pc::DacEntry;
using pc::HardwareEvent;
using pc::HardwareLog;
using Kind = pc::HardwareEvent::Kind;

// Reading and writing have an index port each but share the data port, so an index sent to the
// wrong one shows in the log.
constexpr uint16_t readIndexPort = 0x3C7;
constexpr uint16_t writeIndexPort = 0x3C8;
constexpr uint16_t dataPort = 0x3C9;

// Reaches the entry directly, without the ports, so preparing or checking the palette adds nothing
// to the log.
DacEntry& dacEntry(int index) { return pc::machine().vga.dac.entry(uint8_t(index)); }

// Every entry a different colour, so that a wrong index or order shows.
void fillDacWithPattern() {
  // Components are kept below 64, the six bits the DAC stores, so they read back unchanged: entry
  // 50 becomes {50, 7, 30}.
  for (int i = 0; i < 256; ++i) dacEntry(i) = {uint8_t(i % 64), uint8_t((i + 21) % 64), uint8_t((i * 7) % 64)};
}

// The false says that interrupts were off when the access happened. Comparing whole logs therefore
// also checks that every access lies between disable and enable.
HardwareEvent portWrite(uint16_t port, uint8_t value) { return {Kind::PortWrite, port, value, false}; }
HardwareEvent portRead(uint8_t value) { return {Kind::PortRead, dataPort, value, false}; }
// The flag is recorded as it was before the event, hence true here. This matches only when
// interrupts were on at the start.
HardwareEvent disable() { return {Kind::DisableInterrupts, 0, 0, true}; }
HardwareEvent enable() { return {Kind::EnableInterrupts, 0, 0, false}; }

class PaletteTest : public pctest::FreshMachineTest {
 protected:
  void SetUp() override {
    FreshMachineTest::SetUp();
    pc::machine().log = &log;
  }
  // The log dies with the fixture, so the machine must not keep pointing to it.
  void TearDown() override { pc::machine().log = nullptr; }

  HardwareLog log;
};

struct EntryCase {
  const char* name;
  // Only the low byte selects the entry, so 256 means entry 0 and -1 means entry 255.
  int16_t index;
  // Red is in the top byte, then green, then blue, and the low byte is unused: 0x3F002000 is red
  // 63, green 0, blue 32.
  DacColor colour;
  int entry;  // the DAC entry that must change
  DacEntry expected;
};

const EntryCase entryCases[] = {
    {"entry7", 7, 0x3F002000, 7, {63, 0, 32}},
    {"index256IsEntry0", 256, 0x01020300, 0, {1, 2, 3}},
    {"minusOneIsEntry255", -1, 0x0A0B0C00, 255, {10, 11, 12}},
    {"lowByteIgnored", 40, 0x3F002000 | 0xFF, 40, {63, 0, 32}},
    {"lowByteIgnoredToo", 41, 0x112233A5, 41, {0x11, 0x22, 0x33}},
};

class SetPaletteEntryTest : public PaletteTest, public ::testing::WithParamInterface<EntryCase> {};

// Compares the whole table, so a write that spills into a neighbouring entry fails as well. The
// colour is read back by the given index and by the wrapped one, which must agree. The low byte
// always reads back as 0, whatever was passed in.
TEST_P(SetPaletteEntryTest, changesOnlyItsEntryAndReadsBackWithLowByteZero) {
  const EntryCase& c = GetParam();
  fillDacWithPattern();
  pc::DacTable before = pc::machine().vga.dac.entries();

  setPaletteEntry(c.index, c.colour);

  pc::DacTable expected = before;
  expected[c.entry] = c.expected;
  EXPECT_EQ(pc::machine().vga.dac.entries(), expected);
  EXPECT_EQ(getPaletteEntry(c.index), c.colour & 0xFFFFFF00u);
  EXPECT_EQ(getPaletteEntry(int16_t(c.entry)), c.colour & 0xFFFFFF00u);
}

INSTANTIATE_TEST_SUITE_P(Cases, SetPaletteEntryTest, ::testing::ValuesIn(entryCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Index 0x1FF goes out as 0xFF, while the components 0xFF, 0x80 and 0x41 go out whole although
// they exceed 63. Cutting them to six bits is left to the DAC.
TEST_F(PaletteTest, setPaletteEntryWritesIndexThenRedGreenBlueWithInterruptsMasked) {
  setPaletteEntry(0x1FF, 0xFF804100);  // components are passed as they are, unmasked
  HardwareLog expected = {disable(),
                          portWrite(writeIndexPort, 0xFF),
                          portWrite(dataPort, 0xFF),
                          portWrite(dataPort, 0x80),
                          portWrite(dataPort, 0x41),
                          enable()};
  EXPECT_EQ(log, expected);
  EXPECT_TRUE(pc::machine().interruptsEnabled);
}

TEST_F(PaletteTest, getPaletteEntryWritesReadIndexThenReadsRedGreenBlueWithInterruptsMasked) {
  dacEntry(200) = {5, 6, 7};
  EXPECT_EQ(getPaletteEntry(200), 0x05060700u);
  HardwareLog expected = {disable(), portWrite(readIndexPort, 200), portRead(5), portRead(6), portRead(7), enable()};
  EXPECT_EQ(log, expected);
}

// The old flag is not restored: each operation ends by enabling interrupts, so a caller that had
// them off must turn them off again. The lambdas capture nothing and so fit one table of function
// pointers; those for a single entry ignore the buffer.
TEST_F(PaletteTest, everyOperationLeavesInterruptsEnabledEvenIfTheyWereDisabledBefore) {
  std::array<DacColor, 256> buffer{};
  void (*operations[])(DacColor*) = {
      [](DacColor*) { setPaletteEntry(1, 0); },
      [](DacColor*) { getPaletteEntry(1); },
      [](DacColor* b) { setPalette(b); },
      [](DacColor* b) { getPalette(b); },
  };
  for (auto operation : operations) {
    pc::machine().interruptsEnabled = false;
    operation(buffer.data());
    EXPECT_TRUE(pc::machine().interruptsEnabled);
  }
}

// In memory a colour runs backwards from the order the DAC takes: byte 1 is blue, 2 green, 3 red.
// Byte 0 holds 0x3F, so sending it by mistake would show. The index is written once and the DAC
// steps on by itself, which makes 771 events: disable, index, 768 components, enable.
TEST_F(PaletteTest, setPaletteWritesIndexOnceThen768BytesRedGreenBlueFromTheBufferBytes) {
  uint8_t bytes[1024];
  for (int i = 0; i < 256; ++i) {
    bytes[4 * i + 0] = 0x3F;                   // ignored
    bytes[4 * i + 1] = uint8_t(i % 64);        // blue
    bytes[4 * i + 2] = uint8_t((i + 1) % 64);  // green
    bytes[4 * i + 3] = uint8_t((i + 2) % 64);  // red
  }
  DacColor buffer[256];
  std::memcpy(buffer, bytes, sizeof bytes);

  setPalette(buffer);

  HardwareLog expected = {disable(), portWrite(writeIndexPort, 0)};
  for (int i = 0; i < 256; ++i) {
    expected.push_back(portWrite(dataPort, bytes[4 * i + 3]));
    expected.push_back(portWrite(dataPort, bytes[4 * i + 2]));
    expected.push_back(portWrite(dataPort, bytes[4 * i + 1]));
  }
  expected.push_back(enable());
  EXPECT_EQ(log, expected);
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(dacEntry(i), (DacEntry{bytes[4 * i + 3], bytes[4 * i + 2], bytes[4 * i + 1]})) << "entry " << i;
  }
}

TEST_F(PaletteTest, getPaletteIntoABufferReturnsItWithByteZeroClearedAndTheDacBytes) {
  fillDacWithPattern();
  DacColor buffer[256];
  // Filled with ones, so a zero in byte 0 can only have been written by getPalette.
  std::memset(buffer, 0xFF, sizeof buffer);

  // With a buffer given, the same pointer comes back, and the buffer remains the caller's.
  EXPECT_EQ(getPalette(buffer), buffer);

  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(buffer);
  HardwareLog expected = {disable(), portWrite(readIndexPort, 0)};
  for (int i = 0; i < 256; ++i) {
    const DacEntry& e = dacEntry(i);
    EXPECT_EQ(bytes[4 * i + 0], 0) << "entry " << i;
    EXPECT_EQ(bytes[4 * i + 1], e.blue) << "entry " << i;
    EXPECT_EQ(bytes[4 * i + 2], e.green) << "entry " << i;
    EXPECT_EQ(bytes[4 * i + 3], e.red) << "entry " << i;
    expected.push_back(portRead(e.red));
    expected.push_back(portRead(e.green));
    expected.push_back(portRead(e.blue));
  }
  expected.push_back(enable());
  EXPECT_EQ(log, expected);
}

// With null, getPalette allocates 1024 bytes, 256 colours of 4 bytes, on the near heap. The caller
// owns that block: setPalette does not release it, so nearFree has to follow.
TEST_F(PaletteTest, getPaletteThenSetPaletteRestoresEveryEntry) {
  fillDacWithPattern();
  pc::DacTable saved = pc::machine().vga.dac.entries();

  DacColor* buffer = getPalette(nullptr);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(pc::machine().nearHeap.liveBlocks(), 1u);
  EXPECT_EQ(pc::machine().nearHeap.bytesInUse(), 1024u);
  // Changes the DAC in between, or the final comparison would hold even if setPalette did nothing.
  pc::machine().vga.dac.loadDefaultPalette();
  setPalette(buffer);
  nearFree(buffer);

  EXPECT_EQ(pc::machine().vga.dac.entries(), saved);
  EXPECT_EQ(pc::machine().nearHeap.liveBlocks(), 0u);
}

// Null is turned away before the interrupt flag is touched, so here, unlike in a real update,
// disabled interrupts stay disabled.
TEST_F(PaletteTest, setPaletteWithNullTouchesNothing) {
  for (bool enabled : {true, false}) {
    pc::machine().interruptsEnabled = enabled;
    setPalette(nullptr);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(pc::machine().interruptsEnabled, enabled);
  }
  EXPECT_EQ(pc::machine().vga.dac.entries(), pc::defaultPalette());
}

// The memory has to be obtained before interrupts go off and the index is written, or a failure
// would leave traces in the log. A capacity of 1023 is one byte short of the 1024 needed and
// checks the exact limit.
TEST_F(PaletteTest, getPaletteWithNullAndNoNearMemoryReturnsNullAndTouchesNothing) {
  void (*exhaust[])() = {[] { pc::machine().nearHeap.setCapacity(0); },
                         [] { pc::machine().nearHeap.setCapacity(1023); },
                         [] { pc::machine().nearHeap.failAllocation(1); }};
  for (auto exhaustNearHeap : exhaust) {
    for (bool enabled : {true, false}) {
      // Each round needs a new machine, as the previous one left the near heap exhausted; the log
      // is then hooked up again.
      pc::resetMachine();
      pc::machine().log = &log;
      exhaustNearHeap();
      pc::machine().interruptsEnabled = enabled;
      EXPECT_EQ(getPalette(nullptr), nullptr);
      EXPECT_TRUE(log.empty());
      EXPECT_EQ(pc::machine().interruptsEnabled, enabled);
      EXPECT_EQ(pc::machine().nearHeap.liveBlocks(), 0u);
    }
  }
}

}  // namespace
