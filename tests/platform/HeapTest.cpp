/*
 * Checks the near and far allocation calls against simulated heaps, mostly by setting a small
 * capacity first and then asking for blocks at and just past the limit. The returned pointers are
 * compared with the machine's own counts of bytes and live blocks. The last tests cover far fills
 * and copies that cross the end of a segment, and the fatal message for a block that no heap
 * handed out.
 */
#include <gtest/gtest.h>

#include "machine/Machine.hpp"
#include "platform/Memory.hpp"
#include "tests/support/FreshMachine.hpp"

namespace {

class HeapTest : public pctest::FreshMachineTest {};

TEST_F(HeapTest, NearHeapRunsOutAndGivesNull) {
  pc::machine().nearHeap.setCapacity(100);
  void* first = nearAllocate(60);
  ASSERT_NE(first, nullptr);
  // 60 of the 100 bytes are taken, so 41 is one too many. The refused request must use up nothing,
  // or the 40 that follow would not fit.
  EXPECT_EQ(nearAllocate(41), nullptr);
  void* second = nearAllocate(40);
  EXPECT_NE(second, nullptr);
  nearFree(first);
  EXPECT_NE(nearAllocate(60), nullptr);
  nearFree(second);
}

// A table of far pointers costs the PC's 4 bytes an entry, whatever the host stores.
TEST_F(HeapTest, FarPointerTablesAreChargedFourBytesAnEntry) {
  struct Case {
    uint32_t capacity;
    uint16_t count;
    // True when 4 * count is at most the capacity: 16383 entries need 65532 bytes and fit in
    // 65535.
    bool fits;
  } cases[] = {{4, 1, true}, {3, 1, false}, {40, 10, true}, {39, 10, false}, {65535, 16383, true}};
  for (const Case& c : cases) {
    // Empties the heap before the new limit is set, so a block from an earlier case cannot count
    // against this one.
    pc::machine().nearHeap.releaseAll();
    pc::machine().nearHeap.setCapacity(c.capacity);
    FarPointer* table = nearAllocateFarPointers(c.count);
    EXPECT_EQ(table != nullptr, c.fits) << c.count << " entries in " << c.capacity << " bytes";
    if (table == nullptr) continue;
    EXPECT_EQ(pc::machine().nearHeap.bytesInUse(), 4u * c.count);
    for (uint16_t i = 0; i < c.count; ++i) EXPECT_TRUE(table[i].isNull());
    table[c.count - 1] = farPointer(0xA000, 7);  // every entry is there to be written
    nearFree(table);
    EXPECT_EQ(pc::machine().nearHeap.bytesInUse(), 0u);
  }
  // One entry more than the largest table above. Cut to 16 bits, its byte count would be 0 and the
  // request would look tiny.
  EXPECT_EQ(nearAllocateFarPointers(16384), nullptr);  // 65536 bytes
}

TEST_F(HeapTest, ZeroedNearAllocationFailsWhenTheProductPassesSixteenBits) {
  // 256 * 256 is 65536, which is 0 in 16 bits; a wrapped product would give a very small block
  // instead of null.
  EXPECT_EQ(nearAllocateZeroed(256, 256), nullptr);
  auto* block = static_cast<uint8_t*>(nearAllocateZeroed(3, 5));
  ASSERT_NE(block, nullptr);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(block[i], 0);
  nearFree(block);
}

TEST_F(HeapTest, SizeZeroCountsAsOne) {
  // Two requests for zero bytes use up both bytes, so the third fails.
  pc::machine().nearHeap.setCapacity(2);
  void* a = nearAllocate(0);
  void* b = nearAllocate(0);
  EXPECT_NE(a, nullptr);
  EXPECT_NE(b, nullptr);
  EXPECT_EQ(nearAllocate(0), nullptr);
  nearFree(a);
  nearFree(b);
}

TEST_F(HeapTest, FarHeapIsBoundedAndZeroFilled) {
  pc::machine().farHeap.setCapacity(64000);
  // 320 * 200 = 64000 bytes fill the heap exactly, so even a single further byte is refused.
  FarPointer block = farAllocateZeroed(320, 200);
  ASSERT_FALSE(block.isNull());
  EXPECT_EQ(block[63999], 0);
  EXPECT_TRUE(farAllocateZeroed(1, 1).isNull());
  farFree(block);
  EXPECT_EQ(pc::machine().farHeap.liveBlocks(), 0u);
}

TEST_F(HeapTest, FreeingNullDoesNothing) {
  nearFree(nullptr);
  farFree(FarPointer{});
  EXPECT_EQ(pc::machine().nearHeap.bytesInUse(), 0u);
}

TEST_F(HeapTest, InjectedFailureHitsTheNthAllocationOnly) {
  // The count starts at this call. Only the second request fails, and the third succeeds again.
  pc::machine().farHeap.failAllocation(2);
  FarPointer first = farAllocateZeroed(1, 10);
  FarPointer second = farAllocateZeroed(1, 10);
  FarPointer third = farAllocateZeroed(1, 10);
  EXPECT_FALSE(first.isNull());
  EXPECT_TRUE(second.isNull());
  EXPECT_FALSE(third.isNull());
  farFree(first);
  farFree(third);
}

TEST_F(HeapTest, FarCopyAndFillWrapInsideTheVideoWindow) {
  // Two bytes before the end of the segment: four bytes land at 0xFFFE, 0xFFFF, 0 and 1, and
  // offset 2 must stay untouched.
  FarPointer screen = farPointer(0xA000, 0xFFFE);
  farMemoryFill(screen, 9, 4);
  auto& window = pc::machine().vga.videoWindow;
  EXPECT_EQ(window[0xFFFE], 9);
  EXPECT_EQ(window[0xFFFF], 9);
  EXPECT_EQ(window[0], 9);
  EXPECT_EQ(window[1], 9);
  EXPECT_EQ(window[2], 0);
  uint8_t source[4] = {1, 2, 3, 4};
  farMemoryCopy(screen, farPointer(source), 4);
  // The source bytes 1, 2, 3, 4 follow the same path, so the second is at 0xFFFF and the fourth at
  // 1.
  EXPECT_EQ(window[0xFFFF], 2);
  EXPECT_EQ(window[1], 4);
}

// A block that the heap did not hand out ends the program with a message naming the
// service, as a corrupted heap would end it on the PC.
TEST(HeapDeathTest, FreeingABlockThatNoHeapHandedOutEndsTheProgram) {
  // In this style the child process runs the test binary anew up to the death statement, instead
  // of carrying on from a fork of a process that may have threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  static uint8_t notFromAHeap[16];
  EXPECT_DEATH(nearFree(notFromAHeap), "^nearFree: a block was freed that this heap did not hand out\n$");
  EXPECT_DEATH(farFree(farPointer(notFromAHeap)), "^farFree: a block was freed that this heap did not hand out\n$");
}

}  // namespace
