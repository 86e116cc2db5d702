#pragma once
// Typed text as the PC's keystrokes: the window's and the browser's text input, and the
// characters among a terminal's bytes. Text is UTF-8; a character reaches the PC when
// its character set (code page 437) has it, and is dropped otherwise.

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "machine/Keys.hpp"

namespace pc {

struct Utf8Character {
  size_t length = 0;                  // the bytes it takes
  std::optional<char32_t> character;  // none for a malformed sequence
  bool cutShort = false;              // the text ends inside it: length is the whole text
};

// The character at the front of text (not empty). A byte that cannot continue a
// character ends the sequence there, as malformed.
Utf8Character readUtf8(std::string_view text);

// The keystroke that types a character: printable ASCII with its US scan code, other
// characters of code page 437 with scan code 0.
std::optional<Keystroke> keystrokeOfCharacter(char32_t character);

// Every character of text that the PC can type, in order.
std::vector<Keystroke> keystrokesOfText(std::string_view text);

}  // namespace pc
