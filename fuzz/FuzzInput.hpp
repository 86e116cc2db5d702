#pragma once
// Reads a fuzz input as a stream of choices: numbers and byte strings taken from the
// front. Once the bytes run out every number is 0 and every string empty, so any input
// is a complete, finite sequence of operations.

#include <cstddef>
#include <cstdint>
#include <string>

class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool empty() const { return at_ >= size_; }

  uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  uint16_t word() {
    uint16_t low = byte();
    return uint16_t(low | byte() << 8);
  }
  int16_t signedWord() { return int16_t(word()); }

  // Up to maxBytes bytes, the count taken from the input first.
  std::string bytes(size_t maxBytes) {
    size_t count = maxBytes == 0 ? 0 : byte() % (maxBytes + 1);
    std::string text;
    while (count-- > 0 && !empty()) text += char(byte());
    return text;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};
