#pragma once
// The PC's character set (code page 437) in Unicode, for showing the text screen on a
// terminal and for typing characters beyond ASCII. Codes 1 to 31 are the PC's glyphs
// for them (smileys, card suits, arrows), as the text screen shows them; code 0 is blank.

#include <cstdint>
#include <optional>
#include <string>

namespace pc {

char32_t cp437ToUnicode(uint8_t code);
// The code that shows the character, if the character set has it.
std::optional<uint8_t> unicodeToCp437(char32_t character);

void appendUtf8(std::string& text, char32_t character);

}  // namespace pc
