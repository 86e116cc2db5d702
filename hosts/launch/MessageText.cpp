/*
 * Walks the text front to back, copying whole each character that passes the check and writing a
 * failing byte in hexadecimal.
 */
#include "hosts/launch/MessageText.hpp"

#include <cstdint>

namespace pc {

namespace {

// The length of the well-formed UTF-8 character at the front of text that is safe to
// show (printable ASCII, or above the C1 controls), or 0.
size_t printableLength(std::string_view text) {
  // Needs at least one byte, which the caller's loop condition ensures.
  uint8_t lead = uint8_t(text[0]);
  if (lead < 0x80) return lead >= 0x20 && lead < 0x7F ? 1 : 0;
  size_t length = lead >= 0xF5 ? 0 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (length == 0 || text.size() < length) return 0;
  // Keeps the lead's payload bits: E2 82 AC starts as 2, becomes 0x82, then 0x20AC.
  char32_t character = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    uint8_t next = uint8_t(text[i]);
    if ((next & 0xC0) != 0x80) return 0;
    character = character << 6 | (next & 0x3F);
  }
  // Two-byte overlong forms are already out, since C0 and C1 are not accepted as leads.
  bool overlong = (length == 3 && character < 0x800) || (length == 4 && character < 0x10000);
  bool surrogate = character >= 0xD800 && character <= 0xDFFF;
  bool c1Control = character >= 0x80 && character <= 0x9F;
  if (overlong || surrogate || c1Control || character > 0x10FFFF) return 0;
  return length;
}

}  // namespace

std::string printableMessage(std::string_view text) {
  static const char hex[] = "0123456789ABCDEF";
  std::string printable;
  size_t at = 0;
  while (at < text.size()) {
    size_t length = printableLength(text.substr(at));
    if (length == 0) {
      uint8_t byte = uint8_t(text[at]);
      printable += "\\x";
      printable += hex[byte >> 4];
      printable += hex[byte & 0x0F];
      // Steps over one byte only, so a good character after a broken sequence survives: E2 82 41
      // gives \xE2\x82A.
      length = 1;
    } else {
      printable.append(text.substr(at, length));
    }
    at += length;
  }
  return printable;
}

}  // namespace pc
