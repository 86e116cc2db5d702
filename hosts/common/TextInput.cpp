/*
 * Decodes UTF-8 one character at a time from the front of a text and turns what can be typed into
 * keystrokes; malformed sequences and characters without a keystroke are skipped.
 */
#include "hosts/common/TextInput.hpp"

#include <cstdint>

#include "hosts/common/Cp437.hpp"

namespace pc {

Utf8Character readUtf8(std::string_view text) {
  uint8_t lead = uint8_t(text[0]);
  if (lead < 0x80) return {1, char32_t(lead)};
  size_t length = lead >= 0xF8 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  if (length == 1) return {1, std::nullopt};  // a stray continuation byte or no lead byte
  // Keeps the payload bits of the lead byte: for E2 82 AC the length is 3, the mask 0x0F, and the
  // loop builds 2, 0x82, then 0x20AC.
  char32_t character = lead & (0x3F >> (length - 1));
  for (size_t i = 1; i < length; ++i) {
    if (i == text.size()) return {text.size(), std::nullopt, true};
    uint8_t next = uint8_t(text[i]);
    // The offending byte is not counted, so the next read starts with it.
    if ((next & 0xC0) != 0x80) return {i, std::nullopt};
    character = character << 6 | (next & 0x3F);
  }
  return {length, character};
}

std::optional<Keystroke> keystrokeOfCharacter(char32_t character) {
  if (character >= 32 && character < 127) return keystrokeForCharacter(char(character));
  if (character < 0x80) return std::nullopt;
  std::optional<uint8_t> code = unicodeToCp437(character);
  if (!code) return std::nullopt;
  return Keystroke{*code, 0};
}

std::vector<Keystroke> keystrokesOfText(std::string_view text) {
  std::vector<Keystroke> keys;
  while (!text.empty()) {
    Utf8Character read = readUtf8(text);
    if (read.character) {
      if (auto key = keystrokeOfCharacter(*read.character)) keys.push_back(*key);
    }
    // The length is at least 1 for a text that is not empty, so the loop ends.
    text.remove_prefix(read.length);
  }
  return keys;
}

}  // namespace pc
