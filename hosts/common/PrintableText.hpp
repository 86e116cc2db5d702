#pragma once
// Text from outside the program (a script's words, a file's name, the dynamic linker's
// error, which can carry bytes of a damaged file) made safe to print on a terminal:
// control bytes, NUL, DEL and bytes that are not well-formed UTF-8 (C1 controls too)
// written as \xNN, the rest as it is, so that nothing in it acts on a terminal.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

// The length of the character at the front of text (not empty) that is safe to show as
// it is: printable ASCII, or a well-formed UTF-8 character above the C1 controls; 0
// for a byte to write as \xNN.
size_t printableLength(std::string_view text);
// The byte as \xNN, two upper-case hex digits.
void appendEscapedByte(std::string& out, uint8_t byte);
// The whole text so.
std::string printableText(std::string_view text);

}  // namespace pc
