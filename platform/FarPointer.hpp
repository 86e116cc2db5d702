#pragma once
// A real-mode far pointer: a segment and a 16-bit offset into it.
//
// The segment is held as the host address of its first byte, so an access costs one
// addition. The offset is a uint16_t, so every step of pointer arithmetic wraps at
// 65536 and an access through a pointer to the 64 KiB video window can never leave it.
// farPointer(0xA000, 0) is the video window; far-heap blocks and a program's own static
// data are segments of their own.

// A byte read through a far pointer reads as the byte; one written goes through the
// machine's change watch (machine/ChangeWatch.hpp), which costs the test of one flag
// while no host watches the changes.

#include <cstdint>

#include "machine/ChangeWatch.hpp"
#include "machine/VideoMemory.hpp"

class FarByte {
 public:
  explicit FarByte(uint8_t* byte) : byte_(byte) {}
  operator uint8_t() const { return *byte_; }
  const FarByte& operator=(uint8_t value) const {
    pc::writeVideoByte(byte_, value);
    return *this;
  }
  const FarByte& operator=(const FarByte& other) const { return *this = uint8_t(other); }

 private:
  uint8_t* byte_;
};

struct FarPointer {
  uint8_t* segmentBase = nullptr;
  uint16_t offset = 0;

  FarByte operator[](uint16_t index) const { return FarByte(&segmentBase[uint16_t(offset + index)]); }
  FarByte operator*() const { return FarByte(&segmentBase[offset]); }
  FarPointer operator+(uint16_t bytes) const { return {segmentBase, uint16_t(offset + bytes)}; }
  FarPointer& operator+=(uint16_t bytes) {
    offset = uint16_t(offset + bytes);
    return *this;
  }
  bool isNull() const { return segmentBase == nullptr; }
  friend bool operator==(const FarPointer&, const FarPointer&) = default;
};

inline constexpr uint16_t videoSegment = 0xA000;

// A far pointer stored in the PC's memory: a 16-bit offset and a 16-bit segment, four
// bytes whatever the host holds.
inline constexpr uint16_t farPointerBytes = 4;

// Ends the program with a message: a far pointer to a segment that nothing is mapped at.
[[noreturn]] void unmappedSegment(uint16_t segment);

// The far pointer segment:offset. Only the video segment A000h is mapped; any other
// segment is a fault of the program.
constexpr FarPointer farPointer(uint16_t segment, uint16_t offset) {
  if (segment != videoSegment) unmappedSegment(segment);
  return {pc::videoMemory.data(), offset};
}

// A far pointer to bytes of the program's own static data.
inline FarPointer farPointer(uint8_t* data) { return {data, 0}; }
