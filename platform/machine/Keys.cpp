/*
 * Finds the character and scan code that a PC keyboard would give for a typed character or a key
 * name. Printable characters go through scanCodeOf(), which reduces them to the unshifted
 * character of their key and looks that up in the rows. Other keys come from the namedKeys table,
 * which both public functions search.
 */
#include "machine/Keys.hpp"

namespace pc {

namespace {

// Scan codes of the main block of the US keyboard, by the unshifted character; the
// shifted characters share the scan code of their key.
constexpr std::string_view scanRows[] = {
    "1234567890-=",   // 02h..0Dh
    "qwertyuiop[]",   // 10h..1Bh
    "asdfghjkl;'`",   // 1Eh..29h
    "\\zxcvbnm,./",   // 2Bh..35h
};
// A code is the start of the row plus the place in it: 's' is at place 1 of the third row, so 0x1E
// + 1 = 0x1F.
constexpr uint8_t scanRowStart[] = {0x02, 0x10, 0x1E, 0x2B};
// These two strings pair up by position, so a change to one needs the same change in the other.
constexpr std::string_view unshifted = "1234567890-=[];'`\\,./";
constexpr std::string_view shifted = "!@#$%^&*()_+{}:\"~|<>?";

uint8_t scanCodeOf(char character) {
  if (character >= 'A' && character <= 'Z') character = char(character - 'A' + 'a');
  // For example '%' becomes '5', which is at place 4 of the first row and gives 0x06.
  if (auto at = shifted.find(character); at != std::string_view::npos) character = unshifted[at];
  for (int row = 0; row < 4; ++row) {
    if (auto at = scanRows[row].find(character); at != std::string_view::npos) {
      return uint8_t(scanRowStart[row] + at);
    }
  }
  return character == ' ' ? 0x39 : 0;
}

struct NamedKey {
  std::string_view name;
  Keystroke key;
};

constexpr NamedKey namedKeys[] = {
    {"space", {' ', 0x39}}, {"enter", {'\r', 0x1C}}, {"esc", {0x1B, 0x01}},
    {"tab", {'\t', 0x0F}},  {"backspace", {'\b', 0x0E}},
    {"up", {0, 0x48}},      {"down", {0, 0x50}},     {"left", {0, 0x4B}},
    {"right", {0, 0x4D}},   {"home", {0, 0x47}},     {"end", {0, 0x4F}},
    {"pgup", {0, 0x49}},    {"pgdn", {0, 0x51}},     {"ins", {0, 0x52}},
    {"del", {0, 0x53}},     {"f1", {0, 0x3B}},       {"f2", {0, 0x3C}},
    {"f3", {0, 0x3D}},      {"f4", {0, 0x3E}},       {"f5", {0, 0x3F}},
    {"f6", {0, 0x40}},      {"f7", {0, 0x41}},       {"f8", {0, 0x42}},
    {"f9", {0, 0x43}},      {"f10", {0, 0x44}},      {"f11", {0, 0x85}},
    {"f12", {0, 0x86}},
};

}  // namespace

std::optional<Keystroke> keystrokeForCharacter(char character) {
  if (character >= 32 && character <= 126) return Keystroke{uint8_t(character), scanCodeOf(character)};
  for (const NamedKey& named : namedKeys) {
    // Keys such as the arrows have character 0, so without the first test a zero character would
    // be taken for "up".
    if (named.key.character != 0 && named.key.character == uint8_t(character)) return named.key;
  }
  return std::nullopt;
}

std::optional<Keystroke> keystrokeByName(std::string_view name) {
  // A single space is not accepted as a name; that key is found as "space". Names must match
  // exactly, in lower case.
  if (name.size() == 1 && name[0] > 32 && name[0] <= 126) return keystrokeForCharacter(name[0]);
  for (const NamedKey& named : namedKeys) {
    if (named.name == name) return named.key;
  }
  return std::nullopt;
}

}  // namespace pc
