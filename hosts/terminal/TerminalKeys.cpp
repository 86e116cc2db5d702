#include "hosts/terminal/TerminalKeys.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "hosts/common/TextInput.hpp"
#include "machine/KeyNames.hpp"

namespace pc {

namespace {

constexpr uint8_t escape = 0x1B;
// Keys send a few parameter bytes at most; a longer run is dropped rather than kept
// waiting for a final byte that may never come.
constexpr size_t maxParameterBytes = 32;
// A parameter's value saturates here: no key's number comes near it, and a long run of
// digits cannot overflow.
constexpr int maxParameter = 9999;

Keystroke named(std::string_view name) { return *keystrokeByName(name); }

// The key of a CSI sequence "ESC [ parameters final".
std::optional<Keystroke> csiKey(std::string_view parameters, char final) {
  switch (final) {
    case 'A': return named("up");
    case 'B': return named("down");
    case 'C': return named("right");
    case 'D': return named("left");
    case 'H': return named("home");
    case 'F': return named("end");
    case 'P': return named("f1");
    case 'Q': return named("f2");
    case 'R': return named("f3");
    case 'S': return named("f4");
    case 'Z': return Keystroke{0, 0x0F};  // Shift+Tab
    case '~': break;
    default: return std::nullopt;
  }
  int number = 0;
  for (char c : parameters) {
    if (c < '0' || c > '9') break;
    number = std::min(number * 10 + (c - '0'), maxParameter);
  }
  switch (number) {
    case 1:
    case 7: return named("home");
    case 2: return named("ins");
    case 3: return named("del");
    case 4:
    case 8: return named("end");
    case 5: return named("pgup");
    case 6: return named("pgdn");
    case 11: return named("f1");
    case 12: return named("f2");
    case 13: return named("f3");
    case 14: return named("f4");
    case 15: return named("f5");
    case 17: return named("f6");
    case 18: return named("f7");
    case 19: return named("f8");
    case 20: return named("f9");
    case 21: return named("f10");
    case 23: return named("f11");
    case 24: return named("f12");
    default: return std::nullopt;
  }
}

// The key of an SS3 sequence "ESC O final" (cursor keys and F1-F4 in application mode).
std::optional<Keystroke> ss3Key(char final) {
  switch (final) {
    case 'M': return Keystroke{0, 0x1C};  // keypad Enter
    default: return csiKey("", final);
  }
}

// The key of a control character (Ctrl+letter and the keys that send one).
std::optional<Keystroke> controlKey(uint8_t byte) {
  switch (byte) {
    case '\r': return named("enter");
    case '\t': return named("tab");
    case 0x08:
    case 0x7F: return named("backspace");
    default: break;
  }
  if (byte >= 1 && byte <= 26) {
    return Keystroke{byte, keystrokeForCharacter(char('a' + byte - 1))->scanCode};
  }
  return std::nullopt;
}

struct Parsed {
  size_t length = 0;  // 0: unfinished, wait for more bytes
  std::optional<Keystroke> key;
  Hotkey hotkey = Hotkey::none;
};

// The kitty keyboard protocol's number of the Pause key.
constexpr int kittyPauseKey = 57362;

// The parameters' numbers, the first and second (0 where there is none), saturating
// above the largest key number.
std::pair<int, int> parameterNumbers(std::string_view parameters) {
  int numbers[2] = {0, 0};
  size_t which = 0;
  for (char c : parameters) {
    if (c == ';') {
      if (++which == 2) break;
    } else if (c >= '0' && c <= '9') {
      numbers[which] = std::min(numbers[which] * 10 + (c - '0'), 10 * kittyPauseKey);
    }
  }
  return {numbers[0], numbers[1]};
}

// The host's key of a CSI sequence, if it is one. The modifier parameter is 1 plus
// Shift 1, Alt 2 and Ctrl 4.
Hotkey csiHotkey(std::string_view parameters, char final) {
  auto [number, modifiers] = parameterNumbers(parameters);
  if (final == 'u') return number == kittyPauseKey ? Hotkey::pause : Hotkey::none;
  int held = modifiers > 0 ? modifiers - 1 : 0;
  bool ctrl = (held & 4) != 0;
  if (!ctrl) return Hotkey::none;
  bool shiftOrAlt = (held & 3) != 0;
  if (final == '~' && number == 15) return shiftOrAlt ? Hotkey::record : Hotkey::screenshot;
  if (final == '~' && number == 20 && held == (4 | 1)) return Hotkey::stepToCall;
  if (shiftOrAlt) return Hotkey::none;
  if (final == '~' && number == 18) return Hotkey::slower;
  if (final == '~' && number == 19) return Hotkey::faster;
  if (final == '~' && number == 20) return Hotkey::stepChange;
  if ((final == 'R' && number == 1) || (final == '~' && number == 13)) return Hotkey::inspector;
  if (final == '~' && number == 17) return Hotkey::saveRun;
  if ((final == 'P' && number == 1) || (final == '~' && number == 11)) return Hotkey::help;
  if ((final == 'Q' && number == 1) || (final == '~' && number == 12)) return Hotkey::pause;
  return Hotkey::none;
}

// A sequence cut short by the end of the input: wait for the rest, or drop it once the
// terminal has gone quiet.
Parsed unfinished(std::string_view input, bool inputQuiet) { return {inputQuiet ? input.size() : 0, std::nullopt}; }

Parsed parseEscape(std::string_view input, bool inputQuiet) {
  if (input.size() < 2) {
    if (!inputQuiet) return {};
    return {1, named("esc")};
  }
  char introducer = input[1];
  if (introducer != 'O' && introducer != '[') return {1, named("esc")};
  if (introducer == '[' && input.size() >= 3 && input[2] == '[') {
    // The Linux console's F1 to F5: ESC [ [ A to E.
    if (input.size() < 4) return unfinished(input, inputQuiet);
    char letter = input[3];
    if (letter >= 'A' && letter <= 'E') return {4, named("f" + std::to_string(letter - 'A' + 1))};
    return {4, std::nullopt};
  }
  // Parameters, as in ESC [ 1 ; 5 A or, from some terminals, ESC O 5 P for Ctrl+F1.
  size_t at = 2;
  while (at < input.size() && uint8_t(input[at]) >= 0x20 && uint8_t(input[at]) <= 0x3F) ++at;
  if (at - 2 > maxParameterBytes) return {at, std::nullopt};  // garbage, not a key
  if (at == input.size()) return unfinished(input, inputQuiet);
  char final = input[at];
  if (introducer == 'O') return {at + 1, ss3Key(final)};
  Hotkey hotkey = csiHotkey(input.substr(2, at - 2), final);
  if (hotkey != Hotkey::none) return {at + 1, std::nullopt, hotkey};
  return {at + 1, csiKey(input.substr(2, at - 2), final)};
}

Parsed parseUtf8(std::string_view input, bool inputQuiet) {
  Utf8Character read = readUtf8(input);
  if (read.cutShort) return unfinished(input, inputQuiet);
  if (!read.character) return {read.length, std::nullopt};
  return {read.length, keystrokeOfCharacter(*read.character)};
}

Parsed parseOne(std::string_view input, bool inputQuiet) {
  uint8_t byte = uint8_t(input[0]);
  if (byte == escape) return parseEscape(input, inputQuiet);
  if (byte >= 0x80) return parseUtf8(input, inputQuiet);
  if (byte >= 32 && byte < 127) return {1, keystrokeForCharacter(char(byte))};
  return {1, controlKey(byte)};
}

}  // namespace

std::vector<Keystroke> takeTerminalKeys(std::string& input, bool inputQuiet, std::vector<Hotkey>* hotkeys) {
  std::vector<Keystroke> keys;
  size_t at = 0;
  while (at < input.size()) {
    Parsed parsed = parseOne(std::string_view(input).substr(at), inputQuiet);
    if (parsed.length == 0) break;
    if (parsed.key) keys.push_back(*parsed.key);
    if (parsed.hotkey != Hotkey::none && hotkeys != nullptr) hotkeys->push_back(parsed.hotkey);
    at += parsed.length;
  }
  input.erase(0, at);
  return keys;
}

}  // namespace pc
