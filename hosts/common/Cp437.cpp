/*
 * Converts between code page 437 and Unicode through two tables, one for codes 0 to 31 and one for
 * 128 to 255; printable ASCII maps to itself and 127 is handled apart. The reverse direction
 * searches the same tables, so a change to a glyph applies both ways. appendUtf8 is independent of
 * the tables and encodes a character as one to four bytes.
 */
#include "hosts/common/Cp437.hpp"

#include <array>

namespace pc {

namespace {

constexpr std::array<char16_t, 32> controlGlyphs = {
    u' ',      u'\u263A', u'\u263B', u'\u2665', u'\u2666', u'\u2663', u'\u2660', u'\u2022',
    u'\u25D8', u'\u25CB', u'\u25D9', u'\u2642', u'\u2640', u'\u266A', u'\u266B', u'\u263C',
    u'\u25BA', u'\u25C4', u'\u2195', u'\u203C', u'\u00B6', u'\u00A7', u'\u25AC', u'\u21A8',
    u'\u2191', u'\u2193', u'\u2192', u'\u2190', u'\u221F', u'\u2194', u'\u25B2', u'\u25BC'};

// Indexed by code - 128, so the order is the code page's: 0x80 gives entry 0, U+00C7.
constexpr std::array<char16_t, 128> upperHalf = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

}  // namespace

char32_t cp437ToUnicode(uint8_t code) {
  if (code < 32) return controlGlyphs[code];
  if (code == 127) return U'\u2302';
  if (code > 127) return upperHalf[code - 128];
  return code;
}

// Codes from 1 up survive a round trip, but code 0 becomes a space and comes back as 32. Unicode
// control characters such as U+000A give none, since codes below 32 are matched by glyph only.
std::optional<uint8_t> unicodeToCp437(char32_t character) {
  if (character >= 32 && character < 127) return uint8_t(character);
  if (character == U'\u2302') return 127;
  // The glyphs of codes 1 to 31 (code 0's blank is the space's).
  for (int code = 1; code < 32; ++code) {
    if (controlGlyphs[code] == character) return uint8_t(code);
  }
  for (int code = 128; code < 256; ++code) {
    if (upperHalf[code - 128] == character) return uint8_t(code);
  }
  return std::nullopt;
}

// The first byte carries the length mark and the top bits, and each further byte 0x80 plus six
// bits. U+00E9 becomes C3 A9, and U+2551 becomes E2 95 91.
void appendUtf8(std::string& text, char32_t character) {
  if (character < 0x80) {
    text += char(character);
  } else if (character < 0x800) {
    text += char(0xC0 | (character >> 6));
    text += char(0x80 | (character & 0x3F));
  } else if (character < 0x10000) {
    text += char(0xE0 | (character >> 12));
    text += char(0x80 | ((character >> 6) & 0x3F));
    text += char(0x80 | (character & 0x3F));
  } else {
    text += char(0xF0 | (character >> 18));
    text += char(0x80 | ((character >> 12) & 0x3F));
    text += char(0x80 | ((character >> 6) & 0x3F));
    text += char(0x80 | (character & 0x3F));
  }
}

}  // namespace pc
