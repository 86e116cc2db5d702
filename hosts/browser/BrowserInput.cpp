#include "hosts/browser/BrowserInput.hpp"

#include <algorithm>
#include <string>

#include "hosts/common/TextInput.hpp"
#include "machine/KeyNames.hpp"

namespace pc {

namespace {

struct NamedKey {
  std::string_view domName;
  std::string_view pcName;
};

constexpr NamedKey namedKeys[] = {
    {"ArrowUp", "up"},  {"ArrowDown", "down"}, {"ArrowLeft", "left"}, {"ArrowRight", "right"},
    {"Home", "home"},   {"End", "end"},        {"PageUp", "pgup"},    {"PageDown", "pgdn"},
    {"Insert", "ins"},  {"Delete", "del"},     {"F1", "f1"},          {"F2", "f2"},
    {"F3", "f3"},       {"F4", "f4"},          {"F5", "f5"},          {"F6", "f6"},
    {"F7", "f7"},       {"F8", "f8"},          {"F9", "f9"},          {"F10", "f10"},
    {"Enter", "enter"}, {"Escape", "esc"},     {"Tab", "tab"},        {"Backspace", "backspace"},
};

// The single character that a key types, as UTF-8; empty for a named key.
bool typesOneCharacter(std::string_view key) {
  if (key.empty()) return false;
  auto lead = uint8_t(key[0]);
  size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  return length != 0 && key.size() == length;
}

std::optional<char> asciiLetter(std::string_view key) {
  if (key.size() != 1) return std::nullopt;
  char letter = key[0];
  if (letter >= 'A' && letter <= 'Z') letter = char(letter - 'A' + 'a');
  if (letter < 'a' || letter > 'z') return std::nullopt;
  return letter;
}

}  // namespace

// The letters whose Ctrl the browsers keep from every page: closing and opening tabs
// and windows, quitting.
constexpr std::string_view lettersOfTheBrowser = "wtnq";

// Keys whose use in the browser a page cannot give a demo without taking it from the
// user: moving the focus, going back, full screen, the developer tools, the tabs and
// windows.
bool belongsToBrowser(const BrowserKeyEvent& event) {
  if (event.meta) return true;
  if (event.alt && !event.ctrl) return true;
  if (event.key == "Tab" || event.key == "F11" || event.key == "F12") return true;
  if (event.ctrl && !event.alt) {
    if (event.key == "PageUp" || event.key == "PageDown") return true;
    if (auto letter = asciiLetter(event.key))
      return event.shift || lettersOfTheBrowser.find(*letter) != std::string_view::npos;
  }
  return false;
}

BrowserHotkey browserHotkeyOf(const BrowserKeyEvent& event) {
  if (event.alt && !event.ctrl && event.key == "Enter") return BrowserHotkey::toggleFullscreen;
  if (event.ctrl && event.key == "F5")
    return event.shift || event.alt ? BrowserHotkey::record : BrowserHotkey::screenshot;
  if (event.key == "Pause" && !event.ctrl && !event.alt) return BrowserHotkey::pause;
  if (event.ctrl && !event.alt && !event.meta) {
    if (event.key == "F9") return event.shift ? BrowserHotkey::stepToCall : BrowserHotkey::step;
    if (!event.shift && event.key == "F3") return BrowserHotkey::inspector;
    if (!event.shift && event.key == "F7") return BrowserHotkey::slower;
    if (!event.shift && event.key == "F8") return BrowserHotkey::faster;
  }
  return BrowserHotkey::none;
}

std::optional<Keystroke> keystrokeOfBrowserKey(const BrowserKeyEvent& event) {
  if (belongsToBrowser(event)) return std::nullopt;
  if (event.code == "NumpadEnter") return Keystroke{0, 0x1C};
  for (const NamedKey& named : namedKeys) {
    if (named.domName == event.key) return keystrokeByName(named.pcName);
  }
  // Ctrl with a letter gives its control code; Ctrl with Alt is AltGr on many layouts,
  // which types a character.
  if (event.ctrl && !event.alt) {
    if (auto letter = asciiLetter(event.key)) {
      return Keystroke{uint8_t(*letter - 'a' + 1), keystrokeForCharacter(*letter)->scanCode};
    }
    return std::nullopt;
  }
  if (!typesOneCharacter(event.key)) return std::nullopt;
  std::vector<Keystroke> keys = keystrokesOfText(event.key);
  if (keys.size() != 1) return std::nullopt;
  return keys.front();
}

double positionOfPadAxis(double value) { return std::clamp((value + 1) / 2, 0.0, 1.0); }

}  // namespace pc
