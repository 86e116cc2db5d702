/*
 * Keeps keystrokes in a ring starting at head_, with count_ telling full from empty, and splits a
 * two-code key over two read() calls.
 */
#include "machine/KeyboardBuffer.hpp"

namespace pc {

bool KeyboardBuffer::push(uint8_t character, uint8_t scanCode) {
  if (count_ == capacity) return false;
  // The free slot wraps round: head 13 with 4 queued gives 17 % 15 = 2.
  keys_[(head_ + count_) % capacity] = {character, scanCode};
  ++count_;
  return true;
}

int KeyboardBuffer::read() {
  if (scanCodeNext_ != 0) {
    int code = scanCodeNext_;
    scanCodeNext_ = 0;
    return code;
  }
  if (count_ == 0) return -1;
  Keystroke key = keys_[head_];
  head_ = (head_ + 1) % capacity;
  --count_;
  if (key.character == 0) scanCodeNext_ = key.scanCode;
  return key.character;
}

std::optional<Keystroke> KeyboardBuffer::takeKeystroke() {
  if (count_ == 0 || scanCodeNext_ != 0) return std::nullopt;
  Keystroke key = keys_[head_];
  head_ = (head_ + 1) % capacity;
  --count_;
  return key;
}

}  // namespace pc
