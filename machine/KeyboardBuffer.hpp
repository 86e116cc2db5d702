#pragma once
// The BIOS keyboard buffer: up to 15 keystrokes, each a character code and a scan
// code; a keystroke typed into a full buffer is dropped, as on the PC.
//
// read() hands out codes as the runtime's key reader does: the character code, or for
// a key without one (character code 0) the 0 first and the scan code at the next read.

#include <array>
#include <cstdint>
#include <optional>

#include "machine/Keys.hpp"

namespace pc {

class KeyboardBuffer {
 public:
  static constexpr int capacity = 15;

  // Returns false when the buffer is full and the keystroke is dropped.
  bool push(uint8_t character, uint8_t scanCode);
  bool pending() const { return count_ > 0 || scanCodeNext_ != 0; }
  // The next code, or -1 when none is pending.
  int read();
  int queuedKeystrokes() const { return count_; }
  // The next keystroke whole, as it was pushed (none while the buffer is empty or the
  // second code of a two-code key waits), for a host that hands keys on.
  std::optional<Keystroke> takeKeystroke();

 private:
  std::array<Keystroke, capacity> keys_{};
  int head_ = 0;
  int count_ = 0;
  uint8_t scanCodeNext_ = 0;  // second code of a two-code key, 0 when none
};

}  // namespace pc
