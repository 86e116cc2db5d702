/*
 * Hands out host memory against a byte budget, keeping each block's charge under its pointer so
 * that release() can refuse foreign pointers and give back exactly what allocate() counted.
 */
#include "machine/Heap.hpp"

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace pc {

void* Heap::allocate(uint32_t bytes, bool zeroed, uint32_t chargedBytes) {
  if (failCountdown_ != 0 && --failCountdown_ == 0) return nullptr;
  uint32_t size = bytes == 0 ? 1 : bytes;
  uint32_t charged = chargedBytes == 0 ? 1 : chargedBytes;
  // Subtracting from the capacity avoids overflow in a 32-bit sum, and the first test keeps that
  // subtraction from wrapping: with 60 of 100 in use, 40 fits and 41 fails.
  if (charged > capacity_ || inUse_ > capacity_ - charged) return nullptr;
  void* block = zeroed ? std::calloc(size, 1) : std::malloc(size);
  if (block == nullptr) return nullptr;
  blocks_.emplace(block, charged);
  inUse_ += charged;
  return block;
}

bool Heap::release(void* block) {
  if (block == nullptr) return true;
  auto found = blocks_.find(block);
  if (found == blocks_.end()) return false;
  inUse_ -= found->second;
  blocks_.erase(found);
  std::free(block);
  return true;
}

void Heap::releaseAll() {
  for (auto& [block, size] : blocks_) std::free(block);
  blocks_.clear();
  inUse_ = 0;
}

std::vector<uint32_t> Heap::blockSizes() const {
  std::vector<uint32_t> sizes;
  sizes.reserve(blocks_.size());
  for (const auto& [block, size] : blocks_) sizes.push_back(size);
  std::sort(sizes.begin(), sizes.end(), std::greater<>());
  return sizes;
}

}  // namespace pc
