#pragma once
// A bounded heap: it hands out at most `capacity` bytes in all, so allocation failure
// is real and testable. Blocks are separate host allocations of their exact size, so
// a memory checker sees any access beyond a block. A size of 0 counts as 1.

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace pc {

class Heap {
 public:
  explicit Heap(uint32_t capacity) : capacity_(capacity) {}
  Heap(const Heap&) = delete;
  Heap& operator=(const Heap&) = delete;
  ~Heap() { releaseAll(); }

  // A block of `bytes` bytes, zero-filled when asked, or null when the heap cannot
  // hand out that much more.
  void* allocate(uint32_t bytes, bool zeroed) { return allocate(bytes, zeroed, bytes); }
  // The same for a block whose host form is larger than the PC's (a table of far
  // pointers): `bytes` are allocated, `chargedBytes` count against the capacity.
  void* allocate(uint32_t bytes, bool zeroed, uint32_t chargedBytes);
  // Frees a block of this heap; null does nothing. False, with nothing freed, for a
  // pointer that this heap did not hand out (the caller decides what follows: the
  // services end the program, as a corrupted heap would).
  bool release(void* block);

  void setCapacity(uint32_t capacity) { capacity_ = capacity; }
  uint32_t capacity() const { return capacity_; }
  uint32_t bytesInUse() const { return inUse_; }
  size_t liveBlocks() const { return blocks_.size(); }
  // The sizes of the blocks in use, the largest first (what they are charged).
  std::vector<uint32_t> blockSizes() const;
  void releaseAll();

  // For fault-injection tests: the n-th allocation from now fails (1: the next one);
  // 0 turns this off.
  void failAllocation(uint32_t n) { failCountdown_ = n; }

 private:
  uint32_t capacity_;
  uint32_t inUse_ = 0;
  uint32_t failCountdown_ = 0;
  std::unordered_map<void*, uint32_t> blocks_;
};

}  // namespace pc
