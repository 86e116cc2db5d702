#pragma once
// The two heaps and the block moves of the runtime.
//
// The near heap is one 64 KiB segment shared with static data and stack; the far heap
// holds a few hundred KiB. Both are bounded, so an allocation can fail, and a failure
// is a null result, never an exception. A size of 0 counts as 1. Freeing null does
// nothing.

#include <cstdint>

#include "platform/FarPointer.hpp"

void* nearAllocate(uint16_t bytes);
// count x size bytes, zero-filled; fails when the product exceeds 65535.
void* nearAllocateZeroed(uint16_t count, uint16_t size);
// A zero-filled table of count far pointers, charged to the near heap as the PC's
// table is: farPointerBytes an entry; fails when that passes 65535 bytes.
FarPointer* nearAllocateFarPointers(uint16_t count);
void nearFree(void* block);

// count x size bytes, zero-filled, as one far block.
FarPointer farAllocateZeroed(uint32_t count, uint32_t size);
void farFree(FarPointer block);

// Block moves of n bytes between areas that never overlap. A far area runs on within
// its segment, its offset wrapping at 65536.
void nearMemoryCopy(void* destination, const void* source, uint16_t bytes);
void farMemoryCopy(FarPointer destination, FarPointer source, uint16_t bytes);
void farMemoryFill(FarPointer destination, uint8_t value, uint16_t bytes);
