#include "machine/Keys.hpp"

#include <string_view>

namespace pc {

namespace {

// Scan codes of the main block of the US keyboard, by the unshifted character; the
// shifted characters share the scan code of their key.
constexpr std::string_view scanRows[] = {
    "1234567890-=",  // 02h..0Dh
    "qwertyuiop[]",  // 10h..1Bh
    "asdfghjkl;'`",  // 1Eh..29h
    "\\zxcvbnm,./",  // 2Bh..35h
};
constexpr uint8_t scanRowStart[] = {0x02, 0x10, 0x1E, 0x2B};
constexpr std::string_view unshifted = "1234567890-=[];'`\\,./";
constexpr std::string_view shifted = "!@#$%^&*()_+{}:\"~|<>?";

// The keys that type a control character: Enter, Esc, Tab and Backspace.
constexpr Keystroke controlKeys[] = {{'\r', 0x1C}, {0x1B, 0x01}, {'\t', 0x0F}, {'\b', 0x0E}};

uint8_t scanCodeOf(char character) {
  if (character >= 'A' && character <= 'Z') character = char(character - 'A' + 'a');
  if (auto at = shifted.find(character); at != std::string_view::npos) character = unshifted[at];
  for (int row = 0; row < 4; ++row) {
    if (auto at = scanRows[row].find(character); at != std::string_view::npos) {
      return uint8_t(scanRowStart[row] + at);
    }
  }
  return character == ' ' ? 0x39 : 0;
}

}  // namespace

std::optional<Keystroke> keystrokeForCharacter(char character) {
  if (character >= 32 && character <= 126) return Keystroke{uint8_t(character), scanCodeOf(character)};
  for (const Keystroke& key : controlKeys) {
    if (key.character == uint8_t(character)) return key;
  }
  return std::nullopt;
}

}  // namespace pc
