/*
 * Checks the mapping between code page 437 and Unicode in both directions, and the UTF-8 encoding
 * of single characters. A round trip shows that the two directions agree with each other; the
 * table of known glyphs is needed as well, because two equally wrong directions would also agree.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "hosts/common/Cp437.hpp"

namespace {

TEST(Cp437Test, EveryCodeButZeroComesBackFromTheCharacterThatShowsIt) {
  std::set<char32_t> seen;
  // Code 0 is left out because it shares the blank with 0x20. The counter is an int, since a
  // uint8_t would wrap before reaching 256.
  for (int code = 1; code < 256; ++code) {
    char32_t character = pc::cp437ToUnicode(uint8_t(code));
    EXPECT_TRUE(seen.insert(character).second) << "code " << code << " shares its character";
    EXPECT_EQ(pc::unicodeToCp437(character), uint8_t(code))
        << "code " << code << " U+" << std::hex << uint32_t(character);
  }
}

TEST(Cp437Test, CodeZeroShowsBlank) {
  EXPECT_EQ(pc::cp437ToUnicode(0), U' ');
  EXPECT_EQ(pc::unicodeToCp437(U' '), 0x20);
}

TEST(Cp437Test, KnownCodesShowTheirGlyphs) {
  struct Case {
    uint8_t code;
    char32_t character;
  } cases[] = {
      {0x01, U'\u263A'}, {0x03, U'\u2665'}, {0x07, U'\u2022'}, {0x0D, U'\u266A'}, {0x14, U'\u00B6'}, {0x15, U'\u00A7'},
      {0x1A, U'\u2192'}, {0x1F, U'\u25BC'}, {0x20, U' '},      {0x41, U'A'},      {0x7E, U'~'},      {0x7F, U'\u2302'},
      {0x80, U'\u00C7'}, {0x82, U'\u00E9'}, {0x9E, U'\u20A7'}, {0xB0, U'\u2591'}, {0xB3, U'\u2502'}, {0xC9, U'\u2554'},
      {0xDB, U'\u2588'}, {0xE1, U'\u00DF'}, {0xE3, U'\u03C0'}, {0xF8, U'\u00B0'}, {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'},
  };
  for (const Case& c : cases) EXPECT_EQ(pc::cp437ToUnicode(c.code), c.character) << "code " << int(c.code);
}

// Control characters have no code even where the number exists: code 0x7F shows U+2302, so U+007F
// itself finds none.
TEST(Cp437Test, CharactersOutsideTheSetHaveNoCode) {
  for (char32_t character : {U'\0', U'\x1B', U'\x7F', U'\u20AC', U'\u00E3', U'\u4E2D', U'\U0001F600'}) {
    EXPECT_EQ(pc::unicodeToCp437(character), std::nullopt) << "U+" << std::hex << uint32_t(character);
  }
}

// The rows sit at the edges where the length changes, such as U+07FF with two bytes and U+0800
// with three. The leading "<" shows that the text already there is kept.
TEST(Cp437Test, Utf8OfOneToFourBytes) {
  struct Case {
    char32_t character;
    const char* utf8;
  } cases[] = {
      {U'A', "A"},
      {U'\x7F', "\x7F"},
      {U'\u0080', "\xC2\x80"},
      {U'\u00E9', "\xC3\xA9"},
      {U'\u07FF', "\xDF\xBF"},
      {U'\u0800', "\xE0\xA0\x80"},
      {U'\u2591', "\xE2\x96\x91"},
      {U'\uFFFD', "\xEF\xBF\xBD"},
      {U'\U00010000', "\xF0\x90\x80\x80"},
      {U'\U0010FFFF', "\xF4\x8F\xBF\xBF"},
  };
  for (const Case& c : cases) {
    std::string text = "<";
    pc::appendUtf8(text, c.character);
    EXPECT_EQ(text, std::string("<") + c.utf8) << "U+" << std::hex << uint32_t(c.character);
  }
}

}  // namespace
