/*
 * Replaces the global new and delete operators, so that both forms of new pass through one relaxed
 * atomic counter on their way to malloc and each delete hands its block to free.
 */
#include "bench/AllocationCount.hpp"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<uint64_t> allocations{0};

void* allocate(std::size_t bytes) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  // Zero bytes become one, because malloc(0) may return null, which would be taken for exhausted
  // memory.
  void* block = std::malloc(bytes != 0 ? bytes : 1);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

}  // namespace

namespace bench {

uint64_t allocationsSoFar() { return allocations.load(std::memory_order_relaxed); }

}  // namespace bench

void* operator new(std::size_t bytes) { return allocate(bytes); }
void* operator new[](std::size_t bytes) { return allocate(bytes); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
