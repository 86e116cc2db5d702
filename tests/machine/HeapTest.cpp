// The machine's bounded heap on its own: a release says whether the block was the
// heap's, and one that was not frees nothing and changes nothing.

#include <gtest/gtest.h>

#include "machine/Heap.hpp"

namespace {

TEST(MachineHeap, ReleaseSaysWhetherTheBlockWasItsOwn) {
  pc::Heap heap(100);
  pc::Heap other(100);
  void* block = heap.allocate(60, false);
  void* foreign = other.allocate(10, false);
  ASSERT_NE(block, nullptr);
  ASSERT_NE(foreign, nullptr);

  EXPECT_FALSE(heap.release(foreign));
  EXPECT_EQ(heap.bytesInUse(), 60u);
  EXPECT_EQ(heap.liveBlocks(), 1u);
  EXPECT_EQ(other.liveBlocks(), 1u);

  EXPECT_TRUE(heap.release(nullptr));
  EXPECT_TRUE(heap.release(block));
  EXPECT_EQ(heap.bytesInUse(), 0u);
  EXPECT_FALSE(heap.release(block)) << "a block freed twice";
  EXPECT_TRUE(other.release(foreign));
}

}  // namespace
