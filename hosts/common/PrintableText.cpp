/*
 * Copies printable, well-formed UTF-8 characters unchanged and writes each other byte as \x and
 * two hex digits.
 */
#include "hosts/common/PrintableText.hpp"

namespace pc {

// Reads the first byte unchecked, so text must not be empty; 0 tells the caller to escape that
// byte.
size_t printableLength(std::string_view text) {
  uint8_t lead = uint8_t(text[0]);
  if (lead < 0x80) return lead >= 0x20 && lead < 0x7F ? 1 : 0;
  // C0 and C1 could only begin overlong forms; F5 and above would exceed 10FFFF.
  size_t length = lead >= 0xF5 ? 0 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (length == 0 || text.size() < length) return 0;
  // Keeps the lead's payload bits: E2 has length 3, so the mask 0F leaves 2.
  char32_t character = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    uint8_t next = uint8_t(text[i]);
    if ((next & 0xC0) != 0x80) return 0;
    character = character << 6 | (next & 0x3F);
  }
  bool overlong = (length == 3 && character < 0x800) || (length == 4 && character < 0x10000);
  bool surrogate = character >= 0xD800 && character <= 0xDFFF;
  bool c1Control = character >= 0x80 && character <= 0x9F;
  if (overlong || surrogate || c1Control || character > 0x10FFFF) return 0;
  return length;
}

void appendEscapedByte(std::string& out, uint8_t byte) {
  static const char hex[] = "0123456789ABCDEF";
  out += "\\x";
  out += hex[byte >> 4];
  out += hex[byte & 0x0F];
}

std::string printableText(std::string_view text) {
  std::string printable;
  for (size_t at = 0; at < text.size();) {
    size_t length = printableLength(text.substr(at));
    if (length == 0) {
      appendEscapedByte(printable, uint8_t(text[at]));
      // Stepping one byte lets a valid character right after a broken lead still be found.
      length = 1;
    } else {
      printable.append(text.substr(at, length));
    }
    at += length;
  }
  return printable;
}

}  // namespace pc
