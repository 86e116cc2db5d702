/*
 * Tests the video module against the simulated machine: modes are set and pixels drawn through the
 * module's functions or interrupt 10h, and the results are mostly read straight from the adapter's
 * state. window() is the memory behind videoBuffer, which the last test confirms.
 */
#include <gtest/gtest.h>

#include "machine/Machine.hpp"
#include "platform/Hardware.hpp"
#include "tests/support/FreshMachine.hpp"
#include "video/Video.hpp"

namespace {

class VideoTest : public pctest::FreshMachineTest {
 protected:
  std::array<uint8_t, 65536>& window() { return pc::machine().vga.videoWindow; }
};

TEST_F(VideoTest, Mode13hClearsTheWindowAndReadsBack) {
  // Filled with non-zero bytes first, so that the zeros below must come from the mode set.
  window().fill(0x55);
  ASSERT_EQ(setVideoMode(0x13), 1);
  for (int i = 0; i < 65536; ++i) ASSERT_EQ(window()[i], 0) << i;
  EXPECT_EQ(getVideoMode(), 0x13);
  EXPECT_EQ(setVideoMode(0x03), 1);
  EXPECT_EQ(getVideoMode(), 3);
}

TEST_F(VideoTest, AModeTheAdapterLacksGivesZeroAndKeepsTheMode) {
  pc::machine().vga.hasMode13h = false;
  EXPECT_EQ(setVideoMode(0x13), 0);
  // No mode was set successfully before this, so 3 is the mode the test began in.
  EXPECT_EQ(getVideoMode(), 3);
  EXPECT_EQ(setVideoMode(0x12), 0);
}

TEST_F(VideoTest, AModeSetLoadsTheDefaultPalette) {
  pc::machine().vga.dac.entry(7) = {1, 2, 3};
  setVideoMode(0x13);
  EXPECT_EQ(pc::machine().vga.dac.entries()[7], (pc::DacEntry{42, 42, 42}));
}

TEST_F(VideoTest, GetModeReportsColumnsInAh) {
  setVideoMode(0x13);
  Registers r;
  r.ax = 0x0F00;
  callInterrupt(0x10, r);
  EXPECT_EQ(r.al(), 0x13);
  EXPECT_EQ(r.ah(), 40);
}

TEST_F(VideoTest, PutPixelAddressesTheWindowInSixteenBits) {
  struct Case {
    int16_t x, y, colour;
    uint16_t offset;
    uint8_t stored;
  } cases[] = {
      {0, 0, 1, 0, 1},      {319, 199, 2, 63999, 2}, {320, 5, 3, 6 * 320, 3}, {0, 200, 4, 64000, 4},
      {-1, 0, 5, 65535, 5}, {10, 10, 300, 3210, 44}, {0, 205, 6, 64, 6},  // 205 * 320 = 65600 wraps to 64
  };
  for (const Case& c : cases) {
    window().fill(0);
    putPixel(c.x, c.y, c.colour);
    EXPECT_EQ(window()[c.offset], c.stored) << c.x << "," << c.y;
    // Counting the non-zero bytes shows that no other byte was written. This needs stored values
    // other than 0: colour 300 is kept as 300 - 256 = 44.
    int written = 0;
    for (uint8_t byte : window()) written += byte != 0;
    EXPECT_EQ(written, 1);
  }
}

TEST_F(VideoTest, ClearScreenFillsTheScreenAndLeavesTheRest) {
  // The pattern past the screen would show a fill that runs too far. Colour 261 is 105h, so its
  // low byte is 5.
  for (int i = 64000; i < 65536; ++i) window()[i] = uint8_t(i);
  clearScreen(261);
  for (int i = 0; i < 64000; ++i) ASSERT_EQ(window()[i], 5) << i;
  for (int i = 64000; i < 65536; ++i) ASSERT_EQ(window()[i], uint8_t(i)) << i;
}

TEST_F(VideoTest, VideoBufferIsSegmentA000OffsetZero) {
  EXPECT_EQ(videoBuffer, farPointer(0xA000, 0));
  EXPECT_EQ(videoBuffer.segmentBase, window().data());
}

}  // namespace
