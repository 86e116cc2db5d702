/*
 * Turns a run of palette indices into LZW codes appended to a byte vector. The encoder extends its
 * current string while the hash table knows it, and writes its code when the next pixel makes a
 * string the table lacks. Each code passes through emit, which sets the width, to CodeWriter,
 * which holds bits back until a byte is full, so flush must come last.
 */
#include "hosts/recording/LzwEncoder.hpp"

#include <algorithm>

namespace pc {

namespace {

constexpr int largestCode = 4095;

// Packs codes least significant bit first.
class CodeWriter {
 public:
  explicit CodeWriter(std::vector<uint8_t>& out) : out_(out) {}
  void put(int code, int bits) {
    pending_ |= uint32_t(code) << pendingBits_;
    pendingBits_ += bits;
    while (pendingBits_ >= 8) {
      out_.push_back(uint8_t(pending_));
      pending_ >>= 8;
      pendingBits_ -= 8;
    }
  }
  void flush() {
    if (pendingBits_ > 0) out_.push_back(uint8_t(pending_));
    pending_ = 0;
    pendingBits_ = 0;
  }

 private:
  std::vector<uint8_t>& out_;
  uint32_t pending_ = 0;
  int pendingBits_ = 0;
};

}  // namespace

LzwEncoder::LzwEncoder() : keys_(tableSlots), codes_(tableSlots) {}

void LzwEncoder::clearTable() { std::fill(keys_.begin(), keys_.end(), 0); }

void LzwEncoder::encode(const uint8_t* pixels, size_t count, int minCodeSize, std::vector<uint8_t>& out) {
  const int clearCode = 1 << minCodeSize;
  const int endCode = clearCode + 1;
  CodeWriter writer(out);
  int codeBits = minCodeSize + 1;
  int nextCode = endCode + 1;
  // The decoder widens its codes once the table reaches the next power of two; the
  // encoder does the same after each code it writes.
  auto emit = [&](int code) {
    writer.put(code, codeBits);
    // With minCodeSize 2 the next free code starts at 6; the code written while it is 8 still
    // takes 3 bits, and the one after takes 4.
    if (nextCode >= (1 << codeBits) && codeBits < 12) ++codeBits;
  };
  clearTable();
  emit(clearCode);
  if (count == 0) {
    emit(endCode);
    writer.flush();
    return;
  }
  int current = pixels[0];
  for (size_t i = 1; i < count; ++i) {
    uint8_t pixel = pixels[i];
    // The 1 added keeps prefix 0 with pixel 0 from looking like an empty slot; prefix 5 with pixel
    // 3 gives 1283 + 1 = 1284.
    uint32_t key = (uint32_t(current) << 8 | pixel) + 1;
    uint32_t slot = (key * 2654435761u) >> 19;  // 13 bits: tableSlots
    while (keys_[slot] != 0 && keys_[slot] != key) slot = (slot + 1) & (tableSlots - 1);
    if (keys_[slot] == key) {
      current = codes_[slot];
      continue;
    }
    emit(current);
    if (nextCode >= largestCode) {
      // The clear code still goes out at the old width; what follows starts again at minCodeSize +
      // 1 bits.
      emit(clearCode);
      clearTable();
      codeBits = minCodeSize + 1;
      nextCode = endCode + 1;
    } else {
      keys_[slot] = key;
      codes_[slot] = uint16_t(nextCode++);
    }
    current = pixel;
  }
  emit(current);
  emit(endCode);
  writer.flush();
}

}  // namespace pc
