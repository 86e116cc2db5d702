/*
 * Feeds raw terminal bytes to pc::takeTerminalKeys and checks the keystrokes that come back, in
 * order, together with what stays in the input. The function takes its buffer by reference and
 * removes the bytes it has dealt with, so a caller appends the next read to the same string. Its
 * second argument tells whether the terminal has gone quiet, which decides the fate of an
 * unfinished sequence; an optional third collects the host's hotkeys apart from the keys. Tests of
 * complete input go through keysOf, while those of split or endless input call the function
 * directly and watch the buffer between calls.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/terminal/TerminalKeys.hpp"
#include "machine/KeyNames.hpp"
#include "machine/Keys.hpp"
#include "tests/support/KeystrokePrinting.hpp"

namespace {

using pc::Keystroke;
using Keys = std::vector<Keystroke>;

// Expected wherever an ESC byte proves to be a key of its own and not the start of a sequence.
constexpr Keystroke esc{0x1B, 0x01};

// Character 0 marks a key that types no character, so the scan code alone tells such keys apart:
// extended(0x48) is Up.
Keystroke extended(uint8_t scanCode) { return {0, scanCode}; }
// The result is dereferenced unchecked, so the character must be one that has a keystroke; the
// tests here pass plain letters.
Keystroke typed(char character) { return *pc::keystrokeForCharacter(character); }

// All keys of bytes that the terminal has finished sending.
Keys keysOf(const std::string& bytes) {
  // A copy, because the call below eats the bytes it is given while the failure message still
  // needs the original.
  std::string input = bytes;
  Keys keys = pc::takeTerminalKeys(input, true);
  // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile in a
  // function that returns keys.
  EXPECT_EQ(input, "") << "left over from " << ::testing::PrintToString(bytes);
  return keys;
}

// Shift changes the character but not the scan code, so the pairs share one: 'a' and 'A' both
// carry 0x1E, '1' and '!' both 0x02.
TEST(TerminalKeysTest, PrintableCharactersCarryTheScanCodeOfTheirUsKey) {
  struct Case {
    char character;
    uint8_t scanCode;
  } cases[] = {
      {'a', 0x1E},  {'A', 0x1E}, {'q', 0x10}, {'p', 0x19}, {'l', 0x26},  {'z', 0x2C}, {'m', 0x32},
      {'1', 0x02},  {'!', 0x02}, {'0', 0x0B}, {')', 0x0B}, {'-', 0x0C},  {'_', 0x0C}, {'=', 0x0D},
      {'+', 0x0D},  {'[', 0x1A}, {'{', 0x1A}, {']', 0x1B}, {'}', 0x1B},  {';', 0x27}, {':', 0x27},
      {'\'', 0x28}, {'"', 0x28}, {'`', 0x29}, {'~', 0x29}, {'\\', 0x2B}, {'|', 0x2B}, {',', 0x33},
      {'<', 0x33},  {'.', 0x34}, {'>', 0x34}, {'/', 0x35}, {'?', 0x35},  {' ', 0x39},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(keysOf(std::string(1, c.character)), Keys({{uint8_t(c.character), c.scanCode}}))
        << "'" << c.character << "'";
  }
}

TEST(TerminalKeysTest, EveryPrintableCharacterOfARunComesInOrder) {
  std::string all;
  // Runs from the space to '~', 95 characters. 127 is left out because that byte is Backspace, not
  // a printable character.
  for (char c = 32; c < 127; ++c) all += c;
  Keys keys = keysOf(all);
  // Fatal, since the loop below indexes keys by the positions of the sent characters and would
  // read past the end of a shorter result.
  ASSERT_EQ(keys.size(), all.size());
  for (size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(keys[i].character, uint8_t(all[i]));
    // A zero scan code is what characters without a key of their own get, so none of these may
    // have it.
    EXPECT_NE(keys[i].scanCode, 0) << "'" << all[i] << "'";
  }
}

TEST(TerminalKeysTest, ControlCharactersAreTheKeysThatSendThem) {
  // The byte sent and the character typed can differ: 0x7F arrives as character 0x08, just as the
  // byte 0x08 does. A Ctrl+letter keeps its byte and takes the letter key's scan code, so Ctrl+A
  // is 0x01 with the 0x1E of 'a'.
  struct Case {
    const char* bytes;
    Keystroke key;
  } cases[] = {
      {"\r", {0x0D, 0x1C}},    // Enter
      {"\n", {0x0A, 0x24}},    // Ctrl+J
      {"\t", {0x09, 0x0F}},    // Tab
      {"\x7f", {0x08, 0x0E}},  // Backspace as most terminals send it
      {"\b", {0x08, 0x0E}},    // Backspace as some send it
      {"\x01", {0x01, 0x1E}},  // Ctrl+A
      {"\x03", {0x03, 0x2E}},  // Ctrl+C
      {"\x11", {0x11, 0x10}},  // Ctrl+Q
      {"\x1a", {0x1A, 0x2C}},  // Ctrl+Z
  };
  for (const Case& c : cases) {
    EXPECT_EQ(keysOf(c.bytes), Keys({c.key})) << ::testing::PrintToString(std::string(c.bytes));
  }
  // Ctrl+Space sends NUL, which no PC key types alone; the key after it still comes.
  EXPECT_EQ(keysOf(std::string("\0x", 2)), Keys({typed('x')}));
}

// Several bytes become one keystroke with scan code 0: U+00E9 is sent as C3 A9 and gives the
// single code 0x82. The zero also keeps U+263A, code 0x01, distinct from Ctrl+A, which has the
// same character but scan code 0x1E.
TEST(TerminalKeysTest, Utf8CharactersOfThePcCharacterSetTypeTheirCode) {
  struct Case {
    const char* bytes;
    uint8_t code;
  } cases[] = {
      {"\u00c7", 0x80}, {"\u00fc", 0x81}, {"\u00e9", 0x82}, {"\u00a3", 0x9C}, {"\u00f1", 0xA4}, {"\u00df", 0xE1},
      {"\u03c0", 0xE3}, {"\u00b0", 0xF8}, {"\u00b2", 0xFD}, {"\u00a0", 0xFF}, {"\u2591", 0xB0}, {"\u2588", 0xDB},
      {"\u2554", 0xC9}, {"\u00a7", 0x15}, {"\u00b6", 0x14}, {"\u263a", 0x01}, {"\u2302", 0x7F},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(keysOf(c.bytes), Keys({{c.code, 0}})) << c.bytes;
  }
}

TEST(TerminalKeysTest, CharactersThatThePcLacksTypeNothingAndKeepTheNextKey) {
  // Encodings of two, three and four bytes: each must be consumed whole, or its tail would be read
  // as further input before the 'x'.
  for (const char* bytes : {"\u20ac", "\u015d", "\u4e2d", "\U0001F600"}) {
    EXPECT_EQ(keysOf(std::string(bytes) + "x"), Keys({typed('x')})) << bytes;
  }
}

TEST(TerminalKeysTest, BrokenUtf8IsDroppedWithoutTheFollowingKey) {
  // Stray continuation bytes, a byte that UTF-8 never uses, and lead bytes with too few
  // continuations. In the last kind the 'x' arrives where a continuation is due; it has to end the
  // broken character and still count as a key.
  for (const char* bytes : {"\x80", "\xbf", "\xff", "\xc3", "\xe2\x82", "\xf0\x9f\x98", "\xc3\xc3"}) {
    EXPECT_EQ(keysOf(std::string(bytes) + "x"), Keys({typed('x')})) << ::testing::PrintToString(std::string(bytes));
  }
}

// Two tests share this table, one sending each sequence whole and one cutting it at every
// position. An entry must therefore give exactly one key, and no shorter beginning of it may be a
// complete sequence: "\x1b[[" has to wait for its letter.
struct ExtendedCase {
  const char* bytes;
  uint8_t scanCode;
};

// The extended keys in the forms that xterm, VT220-style terminals, rxvt and the Linux
// console send, with and without modifiers.
constexpr ExtendedCase extendedCases[] = {
    // xterm, normal cursor mode
    {"\x1b[A", 0x48},
    {"\x1b[B", 0x50},
    {"\x1b[D", 0x4B},
    {"\x1b[C", 0x4D},
    {"\x1b[H", 0x47},
    {"\x1b[F", 0x4F},
    // application cursor mode and VT100 function keys
    {"\x1bOA", 0x48},
    {"\x1bOB", 0x50},
    {"\x1bOD", 0x4B},
    {"\x1bOC", 0x4D},
    {"\x1bOH", 0x47},
    {"\x1bOF", 0x4F},
    {"\x1bOP", 0x3B},
    {"\x1bOQ", 0x3C},
    {"\x1bOR", 0x3D},
    {"\x1bOS", 0x3E},
    // xterm with Shift, Alt, Ctrl
    {"\x1b[1;5A", 0x48},
    {"\x1b[1;2B", 0x50},
    {"\x1b[1;3D", 0x4B},
    {"\x1b[1;6C", 0x4D},
    {"\x1b[1;5H", 0x47},
    {"\x1b[1;2F", 0x4F},
    {"\x1b[1;2P", 0x3B},
    {"\x1b[1;5S", 0x3E},
    {"\x1b[2;5~", 0x52},
    {"\x1b[3;5~", 0x53},
    {"\x1b[5;3~", 0x49},
    {"\x1b[6;2~", 0x51},
    {"\x1b[15;2~", 0x3F},
    {"\x1b[24;5~", 0x86},
    // modified function keys in the SS3 form of older terminals
    {"\x1bO5P", 0x3B},
    {"\x1bO1;2Q", 0x3C},
    // VT220 editing keys and function keys
    {"\x1b[1~", 0x47},
    {"\x1b[2~", 0x52},
    {"\x1b[3~", 0x53},
    {"\x1b[4~", 0x4F},
    {"\x1b[5~", 0x49},
    {"\x1b[6~", 0x51},
    {"\x1b[15~", 0x3F},
    {"\x1b[17~", 0x40},
    {"\x1b[18~", 0x41},
    {"\x1b[19~", 0x42},
    {"\x1b[20~", 0x43},
    {"\x1b[21~", 0x44},
    {"\x1b[23~", 0x85},
    {"\x1b[24~", 0x86},
    // rxvt
    {"\x1b[7~", 0x47},
    {"\x1b[8~", 0x4F},
    {"\x1b[11~", 0x3B},
    {"\x1b[12~", 0x3C},
    {"\x1b[13~", 0x3D},
    {"\x1b[14~", 0x3E},
    // the Linux console
    {"\x1b[[A", 0x3B},
    {"\x1b[[B", 0x3C},
    {"\x1b[[C", 0x3D},
    {"\x1b[[D", 0x3E},
    {"\x1b[[E", 0x3F},
};

TEST(TerminalKeysTest, EscapeSequencesOfExtendedKeysAreTwoCodeKeys) {
  for (const ExtendedCase& c : extendedCases) {
    // Modifiers leave no trace in these keys: Ctrl+Up, "\x1b[1;5A", gives the same 0x48 as plain
    // Up. Combinations that the host takes as hotkeys, such as Ctrl+F5, do not belong in the
    // table, since they give no key.
    EXPECT_EQ(keysOf(c.bytes), Keys({extended(c.scanCode)})) << ::testing::PrintToString(std::string(c.bytes));
  }
}

TEST(TerminalKeysTest, ExtendedKeysMatchTheScriptedHostsKeyNames) {
  struct Case {
    const char* name;
    const char* bytes;
  } cases[] = {
      {"up", "\x1b[A"},    {"down", "\x1b[B"},  {"left", "\x1b[D"},  {"right", "\x1b[C"}, {"home", "\x1b[H"},
      {"end", "\x1b[F"},   {"pgup", "\x1b[5~"}, {"pgdn", "\x1b[6~"}, {"ins", "\x1b[2~"},  {"del", "\x1b[3~"},
      {"f1", "\x1bOP"},    {"f2", "\x1bOQ"},    {"f3", "\x1bOR"},    {"f4", "\x1bOS"},    {"f5", "\x1b[15~"},
      {"f6", "\x1b[17~"},  {"f7", "\x1b[18~"},  {"f8", "\x1b[19~"},  {"f9", "\x1b[20~"},  {"f10", "\x1b[21~"},
      {"f11", "\x1b[23~"}, {"f12", "\x1b[24~"}, {"enter", "\r"},     {"tab", "\t"},       {"backspace", "\x7f"},
      {"space", " "},
  };
  for (const Case& c : cases) {
    auto named = pc::keystrokeByName(c.name);
    // Fatal, because the optional result is dereferenced on the next line.
    ASSERT_TRUE(named) << c.name;
    EXPECT_EQ(keysOf(c.bytes), Keys({*named})) << c.name;
  }
}

TEST(TerminalKeysTest, ShiftTabAndKeypadEnter) {
  // The scan code is that of Tab, but the character is 0 where plain Tab has 0x09, so a program
  // can tell the two apart.
  EXPECT_EQ(keysOf("\x1b[Z"), Keys({extended(0x0F)}));
  // Likewise the keypad's Enter shares 0x1C with the main Enter and differs from it by character 0
  // in place of 0x0D.
  EXPECT_EQ(keysOf("\x1bOM"), Keys({extended(0x1C)}));
}

TEST(TerminalKeysTest, KeysInARunKeepTheirOrder) {
  // Single bytes, both kinds of escape sequence and a UTF-8 character share one buffer, so each
  // must take exactly its own bytes. In "\x1b[Ab" the 'A' ends the sequence and the 'b' is a key.
  EXPECT_EQ(keysOf("a\x1b[Ab\x1bOP\r\x1b[3;5~\u00e9"),
            Keys({typed('a'), extended(0x48), typed('b'), extended(0x3B), {0x0D, 0x1C}, extended(0x53), {0x82, 0}}));
}

TEST(TerminalKeysTest, LoneEscWaitsUntilTheTerminalIsQuiet) {
  std::string input = "x\x1b";
  // The 'x' is delivered at once; only the ESC is held back, as it may be the first byte of a
  // sequence still on its way.
  EXPECT_EQ(pc::takeTerminalKeys(input, false), Keys({typed('x')}));
  EXPECT_EQ(input, "\x1b");
  // Calling again without new bytes changes nothing: the number of calls does not settle the ESC,
  // only the quiet flag or further input does.
  EXPECT_EQ(pc::takeTerminalKeys(input, false), Keys());
  EXPECT_EQ(input, "\x1b");
  EXPECT_EQ(pc::takeTerminalKeys(input, true), Keys({esc}));
  EXPECT_EQ(input, "");
}

TEST(TerminalKeysTest, EscFollowedByAnOrdinaryCharacterIsEscThenTheCharacter) {
  // The literal is split because a hex escape takes in every hex digit after it, so "\x1ba" would
  // be read as one oversized number.
  EXPECT_EQ(keysOf("\x1b"
                   "a"),
            Keys({esc, typed('a')}));
  EXPECT_EQ(keysOf("\x1b\x1b"), Keys({esc, esc}));
  // The first ESC cannot be continued by another ESC and becomes a key, while the second is still
  // free to begin the sequence for Up.
  EXPECT_EQ(keysOf("\x1b\x1b[A"), Keys({esc, extended(0x48)}));
  EXPECT_EQ(keysOf("\x1b\r"), Keys({esc, {0x0D, 0x1C}}));
}

TEST(TerminalKeysTest, SequenceSplitAnywhereAcrossTwoReadsGivesItsKeyOnce) {
  for (const ExtendedCase& c : extendedCases) {
    std::string whole = c.bytes;
    // Cuts from 1 to one byte before the end leave both parts non-empty; a cut at 1 leaves a bare
    // ESC, which must wait here and not become a key.
    for (size_t cut = 1; cut < whole.size(); ++cut) {
      std::string input = whole.substr(0, cut);
      EXPECT_EQ(pc::takeTerminalKeys(input, false), Keys()) << ::testing::PrintToString(whole) << " cut at " << cut;
      // What waits stays in the caller's string byte for byte, so the next call sees the sequence
      // from its start.
      EXPECT_EQ(input, whole.substr(0, cut));
      // For "\x1b[15~" cut at 3, "\x1b[1" waits and then "5~x" joins it. The added 'x' shows that
      // the sequence ends where it should, and that a finished one needs no quiet terminal.
      input += whole.substr(cut) + "x";
      EXPECT_EQ(pc::takeTerminalKeys(input, false), Keys({extended(c.scanCode), typed('x')}))
          << ::testing::PrintToString(whole) << " cut at " << cut;
      EXPECT_EQ(input, "");
    }
  }
}

TEST(TerminalKeysTest, Utf8CharacterSplitAcrossTwoReadsGivesItsCodeOnce) {
  std::string whole = "\u2591";
  for (size_t cut = 1; cut < whole.size(); ++cut) {
    std::string input = whole.substr(0, cut);
    // A character that is merely incomplete waits, unlike a broken one, which a wrong next byte
    // exposes. The three bytes of U+2591 are cut after the first and after the second.
    EXPECT_EQ(pc::takeTerminalKeys(input, false), Keys());
    input += whole.substr(cut);
    EXPECT_EQ(pc::takeTerminalKeys(input, false), Keys({{0xB0, 0}})) << "cut at " << cut;
    EXPECT_EQ(input, "");
  }
}

TEST(TerminalKeysTest, UnfinishedSequenceIsDroppedOnceTheTerminalIsQuiet) {
  // Once anything has followed the ESC as part of a sequence, the whole beginning is discarded:
  // neither an Esc key nor the '[' or the digits after it may come out as typing.
  for (const char* bytes : {"\x1b[", "\x1b[1;5", "\x1bO", "\x1b[[", "\x1bO1;"}) {
    std::string input = bytes;
    EXPECT_EQ(pc::takeTerminalKeys(input, true), Keys()) << ::testing::PrintToString(std::string(bytes));
    EXPECT_EQ(input, "");
  }
}

TEST(TerminalKeysTest, UnknownSequencesAreSkippedWithoutLosingTheNextKey) {
  // Each sequence has to be skipped to its very end. Stopping at the '<' of the mouse report would
  // type "0;10;20M", and the 0x01 goes with its sequence and does not count as Ctrl+A.
  const char* unknown[] = {
      "\x1b[99~",        // no such key
      "\x1b[1;5X",       // unknown final byte
      "\x1b[?1049h",     // a private mode, not a key
      "\x1b[<0;10;20M",  // a mouse report
      "\x1b[[Z",         // beyond the Linux console's F5
      "\x1bO~",          // SS3 with no key
      "\x1b[\x01",       // a control byte where the final byte belongs
      // Parameters far beyond any key's number saturate rather than overflow: these
      // would wrap round in 32 bits to the numbers of Del (3) and F1 (11).
      "\x1b[99999999999~",
      "\x1b[4294967299~",
      "\x1b[4294967307;5~",
  };
  for (const char* bytes : unknown) {
    std::string garbage = bytes;
    EXPECT_EQ(keysOf(garbage + "x\x1b[A"), Keys({typed('x'), extended(0x48)})) << ::testing::PrintToString(garbage);
    // The same while the terminal is still sending: nothing waits that could wait forever.
    std::string input = garbage + "y";
    EXPECT_EQ(pc::takeTerminalKeys(input, false), Keys({typed('y')})) << ::testing::PrintToString(garbage);
    EXPECT_EQ(input, "");
  }
}

TEST(TerminalKeysTest, BracketedPasteGivesTheTextBetweenItsMarks) {
  // The two marks are skipped like sequences without a key, and the text between them is typed as
  // if by hand.
  EXPECT_EQ(keysOf("\x1b[200~hi\x1b[201~"), Keys({typed('h'), typed('i')}));
}

TEST(TerminalKeysTest, SequenceThatNeverEndsDoesNotGrowTheInputWithoutBound) {
  std::string input = "\x1b[";
  // The reads add 3000 bytes of parameters without a final byte, yet at most 64 may be waiting
  // after any call, so an unfinished sequence must be given up at some length.
  for (int read = 0; read < 1000; ++read) {
    input += "12;";
    pc::takeTerminalKeys(input, false);
    ASSERT_LE(input.size(), 64u) << "after " << read + 1 << " reads";
  }
  // Whatever became of the endless parameters, a key sent after them arrives last.
  input += "~q";
  Keys keys = pc::takeTerminalKeys(input, true);
  // Fatal, as back() on an empty vector is undefined.
  ASSERT_FALSE(keys.empty());
  EXPECT_EQ(keys.back(), typed('q'));
  EXPECT_EQ(input, "");
}

TEST(TerminalKeysTest, TheHostsKeysTypeNothing) {
  using pc::Hotkey;
  // The second parameter is 1 plus 1 for Shift, 2 for Alt and 4 for Ctrl, so 5 is Ctrl, 6
  // Ctrl+Shift and 7 Ctrl+Alt. Which combinations are hotkeys depends on the key: 7 records with
  // F5 but leaves F1, F6 and F9 as ordinary keys, and 6 means something with F9 but not with F7.
  struct Case {
    std::string input;
    std::vector<std::string> keys;
    std::vector<Hotkey> hotkeys;
  } cases[] = {
      {"\x1b[15;6~", {}, {Hotkey::record}},                                      // Ctrl+Shift+F5
      {"\x1b[15;7~", {}, {Hotkey::record}},                                      // Ctrl+Alt+F5
      {"\x1b[15;8~", {}, {Hotkey::record}},                                      // Ctrl+Alt+Shift+F5
      {"a\x1b[15;6~b\x1b[15;6~", {"a", "b"}, {Hotkey::record, Hotkey::record}},  // twice
      {"\x1b[15;5~", {}, {Hotkey::screenshot}},                                  // Ctrl+F5
      {"\x1b[1;5P", {}, {Hotkey::help}},                                         // Ctrl+F1
      {"\x1b[11;5~", {}, {Hotkey::help}},                                        // Ctrl+F1, VT220 form
      {"\x1b[1;5Q", {}, {Hotkey::pause}},                                        // Ctrl+F2
      {"\x1b[12;5~", {}, {Hotkey::pause}},                                       // Ctrl+F2, VT220 form
      {"\x1b[57362u", {}, {Hotkey::pause}},                                      // Pause (kitty keyboard)
      {"\x1b[57362;3u", {}, {Hotkey::pause}},                                    // Alt+Pause
      {"\x1b[15~", {"f5"}, {}},                                                  // F5
      {"\x1b[15;2~", {"f5"}, {}},                                                // Shift+F5
      {"\x1b[15;3~", {"f5"}, {}},                                                // Alt+F5
      {"\x1b[1;7P", {"f1"}, {}},                                                 // Ctrl+Alt+F1
      {"\x1b[17;7~", {"f6"}, {}},                                                // Ctrl+Alt+F6
      {"\x1b[17;5~", {}, {Hotkey::saveRun}},                                     // Ctrl+F6
      {"x\x1b[17;5~\x1b[15;6~", {"x"}, {Hotkey::saveRun, Hotkey::record}},
      {"\x1b[17~", {"f6"}, {}},  // F6
      {"\x1b[1;5R", {}, {Hotkey::inspector}},    // Ctrl+F3
      {"\x1b[13;5~", {}, {Hotkey::inspector}},   // Ctrl+F3, VT220 form
      {"\x1b[18;5~", {}, {Hotkey::slower}},      // Ctrl+F7
      {"\x1b[19;5~", {}, {Hotkey::faster}},      // Ctrl+F8
      {"\x1b[20;5~", {}, {Hotkey::stepChange}},  // Ctrl+F9
      {"\x1b[20;6~", {}, {Hotkey::stepToCall}},  // Ctrl+Shift+F9
      {"\x1b[20;7~", {"f9"}, {}},                // Ctrl+Alt+F9
      {"\x1b[18;6~", {"f7"}, {}},                // Ctrl+Shift+F7
      {"\x1b[20~", {"f9"}, {}},                  // F9
  };
  for (const Case& c : cases) {
    std::string input = c.input;
    std::vector<Hotkey> hotkeys;
    // Keys and hotkeys go to separate lists, each in its own order; how the two were interleaved
    // is not recorded.
    Keys keys = pc::takeTerminalKeys(input, true, &hotkeys);
    Keys expected;
    for (const std::string& name : c.keys) {
      // One-letter names are typed as characters and longer ones looked up. The lookup is
      // dereferenced unchecked, so a new row may use only names that keystrokeByName knows.
      expected.push_back(name.size() == 1 ? typed(name[0]) : *pc::keystrokeByName(name));
    }
    // The message leaves out the first byte; substr(1) throws on an empty string, so every row
    // needs some input.
    EXPECT_EQ(keys, expected) << c.input.substr(1);
    EXPECT_EQ(hotkeys, c.hotkeys) << c.input.substr(1);
    EXPECT_TRUE(input.empty());
  }
}

}  // namespace
