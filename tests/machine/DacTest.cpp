/*
 * Drives the emulated VGA palette through its ports and compares the stored entries, read directly
 * from the machine. A write to 0x3C8 selects the entry to write and one to 0x3C7 the entry to
 * read, after which each access to 0x3C9 moves one component.
 */
#include <gtest/gtest.h>

#include "machine/Machine.hpp"
#include "platform/Hardware.hpp"
#include "tests/support/FreshMachine.hpp"

namespace {

class DacTest : public pctest::FreshMachineTest {
 protected:
  const pc::DacEntry& entry(int i) { return pc::machine().vga.dac.entries()[i]; }
};

TEST_F(DacTest, WritesRedGreenBlueAndMovesToTheNextEntryAfterBlue) {
  outPort(0x3C8, 10);
  for (uint8_t value : {1, 2, 3, 4, 5, 6}) outPort(0x3C9, value);
  EXPECT_EQ(entry(10), (pc::DacEntry{1, 2, 3}));
  EXPECT_EQ(entry(11), (pc::DacEntry{4, 5, 6}));
}

// Six bytes from index 255 fill entry 255 and then entry 0, and reading passes the same wrap.
TEST_F(DacTest, ReadsBackInTheSameOrderAndWrapsFrom255To0) {
  outPort(0x3C8, 255);
  for (uint8_t value : {10, 20, 30, 40, 50, 60}) outPort(0x3C9, value);
  outPort(0x3C7, 255);
  std::vector<int> read;
  for (int i = 0; i < 6; ++i) read.push_back(inPort(0x3C9));
  EXPECT_EQ(read, (std::vector<int>{10, 20, 30, 40, 50, 60}));
  EXPECT_EQ(entry(0), (pc::DacEntry{40, 50, 60}));
}

// Red alone is already stored in entry 3; the new index drops the rest of that triple.
TEST_F(DacTest, AnIndexWriteRestartsAtRed) {
  outPort(0x3C8, 3);
  outPort(0x3C9, 9);  // red of entry 3, then a new index
  outPort(0x3C8, 4);
  for (uint8_t value : {7, 8, 9}) outPort(0x3C9, value);
  EXPECT_EQ(entry(3).red, 9);
  EXPECT_EQ(entry(4), (pc::DacEntry{7, 8, 9}));
}

// The upper two bits are cut off, not clamped: 0xFF becomes 63 but 0x40 becomes 0.
TEST_F(DacTest, KeepsSixBitsOfEachComponent) {
  outPort(0x3C8, 1);
  for (uint8_t value : {0xFF, 0x40, 0x3F}) outPort(0x3C9, value);
  EXPECT_EQ(entry(1), (pc::DacEntry{63, 0, 63}));
}

TEST_F(DacTest, DefaultPaletteHasTheTextColours) {
  struct Case {
    int index;
    pc::DacEntry colour;
  } cases[] = {{0, {0, 0, 0}},    {1, {0, 0, 42}},    {2, {0, 42, 0}},   {4, {42, 0, 0}},
               {7, {42, 42, 42}}, {14, {63, 63, 21}}, {15, {63, 63, 63}}};
  for (const Case& c : cases) EXPECT_EQ(entry(c.index), c.colour) << "entry " << c.index;
  for (int i = 0; i < 256; ++i) {
    EXPECT_LE(entry(i).red, 63);
    EXPECT_LE(entry(i).green, 63);
    EXPECT_LE(entry(i).blue, 63);
  }
}

}  // namespace
