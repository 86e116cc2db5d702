/*
 * Looks keys up in both directions through the same two tables, so a name and its keystroke stay
 * paired when an entry is added. Keys that type a character store only that character and get
 * their scan code from keystrokeForCharacter(), while the others pair character code 0 with the
 * scan code listed here.
 */
#include "machine/KeyNames.hpp"

#include <cstdint>

namespace pc {

namespace {

// The keys that type a character, by name.
struct NamedCharacter {
  std::string_view name;
  char character;
};

constexpr NamedCharacter namedCharacters[] = {
    {"space", ' '}, {"enter", '\r'}, {"esc", '\x1b'}, {"tab", '\t'}, {"backspace", '\b'},
};

// The keys without a character code, by name, with their scan codes.
struct NamedScanCode {
  std::string_view name;
  uint8_t scanCode;
};

constexpr NamedScanCode namedScanCodes[] = {
    {"up", 0x48},   {"down", 0x50}, {"left", 0x4B}, {"right", 0x4D}, {"home", 0x47}, {"end", 0x4F},
    {"pgup", 0x49}, {"pgdn", 0x51}, {"ins", 0x52},  {"del", 0x53},   {"f1", 0x3B},   {"f2", 0x3C},
    {"f3", 0x3D},   {"f4", 0x3E},   {"f5", 0x3F},   {"f6", 0x40},    {"f7", 0x41},   {"f8", 0x42},
    {"f9", 0x43},   {"f10", 0x44},  {"f11", 0x85},  {"f12", 0x86},
};

}  // namespace

std::optional<Keystroke> keystrokeByName(std::string_view name) {
  // Code 32 is left out because the space goes by its word, not by a blank name.
  if (name.size() == 1 && name[0] > 32 && name[0] <= 126) return keystrokeForCharacter(name[0]);
  for (const NamedCharacter& named : namedCharacters) {
    if (named.name == name) return keystrokeForCharacter(named.character);
  }
  for (const NamedScanCode& named : namedScanCodes) {
    if (named.name == name) return Keystroke{0, named.scanCode};
  }
  return std::nullopt;
}

std::optional<std::string> keyNameOf(Keystroke key) {
  for (const NamedCharacter& named : namedCharacters) {
    // Both codes must match, so a keystroke with character 13 but a scan code other than 1Ch is
    // not called enter.
    if (keystrokeForCharacter(named.character) == key) return std::string(named.name);
  }
  for (const NamedScanCode& named : namedScanCodes) {
    if (Keystroke{0, named.scanCode} == key) return std::string(named.name);
  }
  char character = char(key.character);
  if (character > 32 && character <= 126 && keystrokeForCharacter(character) == key) return std::string(1, character);
  return std::nullopt;
}

}  // namespace pc
