// The hardware and runtime services that the demos call (Hardware.hpp, Memory.hpp,
// Timing.hpp, Program.hpp, FarPointer.hpp): thin functions over the one machine of the
// process, giving its host a chance to run where a demo waits. The keyboard's are in
// Keyboard.cpp, the console's in Console.cpp.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "machine/Machine.hpp"
#include "platform/Hardware.hpp"
#include "platform/Host.hpp"
#include "platform/Memory.hpp"
#include "platform/Program.hpp"
#include "platform/Timing.hpp"

using pc::machine;

void keepStartValues(void (*setStartValues)()) { pc::addStartValues(setStartValues); }

void unmappedSegment(uint16_t segment) {
  std::fprintf(stderr, "farPointer: segment %04Xh is not mapped\n", unsigned(segment));
  std::abort();
}

void callInterrupt(uint8_t number, Registers& registers) {
  bool asksForGraphics = number == 0x10 && registers.ah() == 0x00 && (registers.al() & 0x7F) == pc::graphicsMode;
  if (asksForGraphics && machine().vga.hasMode13h && !pc::host().openGraphics()) {
    machine().vga.hasMode13h = false;
  }
  machine().interrupt(number, registers);
}

uint8_t inPort(uint16_t port) { return machine().readPort(port); }
void outPort(uint16_t port, uint8_t value) { machine().writePort(port, value); }
void disableInterrupts() { machine().setInterruptsEnabled(false); }
void enableInterrupts() { machine().setInterruptsEnabled(true); }

void delayMs(uint16_t milliseconds) {
  pc::host().delay(milliseconds);
  pc::detail::endLoanWhileKeyWaits();
}

void* nearAllocate(uint16_t bytes) { return machine().nearHeap.allocate(bytes, false); }

void* nearAllocateZeroed(uint16_t count, uint16_t size) {
  uint32_t bytes = uint32_t(count) * size;
  if (bytes > 0xFFFF) return nullptr;
  return machine().nearHeap.allocate(bytes, true);
}

FarPointer* nearAllocateFarPointers(uint16_t count) {
  uint32_t chargedBytes = uint32_t(count) * farPointerBytes;
  if (chargedBytes > 0xFFFF) return nullptr;
  void* table = machine().nearHeap.allocate(uint32_t(count) * sizeof(FarPointer), true, chargedBytes);
  return static_cast<FarPointer*>(table);
}

namespace {

// A block that the heap did not hand out: on the PC the heap would now be corrupt, and
// here too the program cannot go on.
void freeOrEnd(pc::Heap& heap, void* block, const char* function) {
  if (heap.release(block)) return;
  std::fprintf(stderr, "%s: a block was freed that this heap did not hand out\n", function);
  std::abort();
}

}  // namespace

void nearFree(void* block) { freeOrEnd(machine().nearHeap, block, "nearFree"); }

FarPointer farAllocateZeroed(uint32_t count, uint32_t size) {
  uint64_t bytes = uint64_t(count) * size;
  if (bytes > 0xFFFFFFFFu) return {};
  return {static_cast<uint8_t*>(machine().farHeap.allocate(uint32_t(bytes), true)), 0};
}

void farFree(FarPointer block) { freeOrEnd(machine().farHeap, block.segmentBase, "farFree"); }

void nearMemoryCopy(void* destination, const void* source, uint16_t bytes) {
  if (bytes == 0) return;
  std::memcpy(destination, source, bytes);
}

void farMemoryCopy(FarPointer destination, FarPointer source, uint16_t bytes) {
  if (bytes == 0) return;
  bool wraps = destination.offset + bytes > 0x10000 || source.offset + bytes > 0x10000;
  if (!wraps && !pc::changeWatch.on) {
    std::memcpy(&destination.segmentBase[destination.offset], &source.segmentBase[source.offset], bytes);
    return;
  }
  for (uint16_t i = 0; i < bytes; ++i) destination[i] = source[i];
}

void farMemoryFill(FarPointer destination, uint8_t value, uint16_t bytes) {
  if (bytes == 0) return;
  if (destination.offset + bytes <= 0x10000 && !pc::changeWatch.on) {
    std::memset(&destination.segmentBase[destination.offset], value, bytes);
    return;
  }
  for (uint16_t i = 0; i < bytes; ++i) destination[i] = value;
}
