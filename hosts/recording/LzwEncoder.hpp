#pragma once
// The LZW compression of a GIF image's pixels, as GIF decoders read it: codes of
// minCodeSize + 1 bits at first, growing to 12, packed least significant bit first; a
// clear code first and whenever the string table is full, the end code last.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pc {

class LzwEncoder {
 public:
  LzwEncoder();

  // Appends the packed codes of the pixels (each below 1 << minCodeSize, which is 2
  // to 8) to out, without the sub-block framing.
  void encode(const uint8_t* pixels, size_t count, int minCodeSize, std::vector<uint8_t>& out);

 private:
  static constexpr int tableSlots = 8192;  // an open-addressed hash of the strings

  void clearTable();

  std::vector<uint32_t> keys_;  // (prefix code << 8 | pixel) + 1, 0 for an empty slot
  std::vector<uint16_t> codes_;
};

}  // namespace pc
