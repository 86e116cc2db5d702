// getPalette with a near heap that other blocks have filled: it yields null and
// touches no port and not the interrupt flag; once blocks are freed it works again.

#include <gtest/gtest.h>

#include <vector>

#include "machine/Machine.hpp"
#include "palette/Palette.hpp"
#include "platform/Memory.hpp"

namespace {

TEST(PaletteFault, getPaletteWithTheNearHeapFullYieldsNullAndTouchesNothing) {
  for (bool enabled : {true, false}) {
    pc::resetMachine();
    pc::Machine& m = pc::machine();
    std::vector<void*> blocks;
    // Blocks of 1000 bytes until the heap cannot give one more: less than 1024 is left.
    for (void* block; (block = nearAllocate(1000)) != nullptr;) blocks.push_back(block);
    ASSERT_FALSE(blocks.empty());
    size_t liveBlocks = m.nearHeap.liveBlocks();
    pc::HardwareLog log;
    m.log = &log;
    m.interruptsEnabled = enabled;

    EXPECT_EQ(getPalette(nullptr), nullptr);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(m.interruptsEnabled, enabled);
    EXPECT_EQ(m.vga.dac.entries(), pc::defaultPalette());
    EXPECT_EQ(m.nearHeap.liveBlocks(), liveBlocks);

    for (int i = 0; i < 2; ++i) {
      nearFree(blocks.back());
      blocks.pop_back();
    }
    DacColor* palette = getPalette(nullptr);
    ASSERT_NE(palette, nullptr);
    const pc::DacEntry& yellow = pc::defaultPalette()[14];
    EXPECT_EQ(palette[14], dacColor(yellow.red, yellow.green, yellow.blue));
    EXPECT_TRUE(m.interruptsEnabled);
    nearFree(palette);
    for (void* block : blocks) nearFree(block);
    EXPECT_EQ(m.nearHeap.liveBlocks(), 0u);
    m.log = nullptr;
  }
}

}  // namespace
