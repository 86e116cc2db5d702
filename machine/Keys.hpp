#pragma once
// Keystrokes as the BIOS buffer holds them: a character code and a scan code of the US
// keyboard. Keys without a character code (arrows, function keys, ...) have character
// code 0 and reach a program as two codes, 0 and then the scan code.

#include <cstdint>
#include <optional>

namespace pc {

struct Keystroke {
  uint8_t character = 0;
  uint8_t scanCode = 0;
  friend bool operator==(const Keystroke&, const Keystroke&) = default;
};

// The keystroke that types a printable character (32 to 126) or one of "\r", "\x1b",
// "\t", "\b"; none for other codes.
std::optional<Keystroke> keystrokeForCharacter(char character);

}  // namespace pc
