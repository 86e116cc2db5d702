/*
 * Sorts SDL's key presses into the host's hotkeys and the demo's keystrokes. hotkeyOf has to be
 * asked first, as WindowInput does, because keystrokeOfKey does not know the hotkeys and would
 * take Ctrl+F5 for a plain F5. Most lookups go by scancode, the key's place on the keyboard, but
 * Ctrl+letter goes by the symbol that the user's layout gives.
 */
#include "hosts/window/WindowKeys.hpp"

#include <string_view>

#include "machine/KeyNames.hpp"

namespace pc {

namespace {

struct NamedScancode {
  SDL_Scancode scancode;
  std::string_view name;
};

// Found whatever modifiers are held, so combinations that need another keystroke must be handled
// before this table is searched.
constexpr NamedScancode extendedKeys[] = {
    {SDL_SCANCODE_UP, "up"},        {SDL_SCANCODE_DOWN, "down"},
    {SDL_SCANCODE_LEFT, "left"},    {SDL_SCANCODE_RIGHT, "right"},
    {SDL_SCANCODE_HOME, "home"},    {SDL_SCANCODE_END, "end"},
    {SDL_SCANCODE_PAGEUP, "pgup"},  {SDL_SCANCODE_PAGEDOWN, "pgdn"},
    {SDL_SCANCODE_INSERT, "ins"},   {SDL_SCANCODE_DELETE, "del"},
    {SDL_SCANCODE_F1, "f1"},        {SDL_SCANCODE_F2, "f2"},
    {SDL_SCANCODE_F3, "f3"},        {SDL_SCANCODE_F4, "f4"},
    {SDL_SCANCODE_F5, "f5"},        {SDL_SCANCODE_F6, "f6"},
    {SDL_SCANCODE_F7, "f7"},        {SDL_SCANCODE_F8, "f8"},
    {SDL_SCANCODE_F9, "f9"},        {SDL_SCANCODE_F10, "f10"},
    {SDL_SCANCODE_F11, "f11"},      {SDL_SCANCODE_F12, "f12"},
    {SDL_SCANCODE_RETURN, "enter"}, {SDL_SCANCODE_ESCAPE, "esc"},
    {SDL_SCANCODE_TAB, "tab"},      {SDL_SCANCODE_BACKSPACE, "backspace"},
};

// The keypad's cursor keys, which type digits with Num Lock on.
constexpr NamedScancode keypadCursorKeys[] = {
    {SDL_SCANCODE_KP_8, "up"},       {SDL_SCANCODE_KP_2, "down"}, {SDL_SCANCODE_KP_4, "left"},
    {SDL_SCANCODE_KP_6, "right"},    {SDL_SCANCODE_KP_7, "home"}, {SDL_SCANCODE_KP_1, "end"},
    {SDL_SCANCODE_KP_9, "pgup"},     {SDL_SCANCODE_KP_3, "pgdn"}, {SDL_SCANCODE_KP_0, "ins"},
    {SDL_SCANCODE_KP_PERIOD, "del"},
};

std::optional<Keystroke> lookUp(const NamedScancode* table, size_t count, SDL_Scancode scancode) {
  for (size_t i = 0; i < count; ++i) {
    if (table[i].scancode == scancode) return keystrokeByName(table[i].name);
  }
  return std::nullopt;
}

bool isEnter(SDL_Scancode scancode) { return scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER; }

}  // namespace

Hotkey hotkeyOf(const SDL_Keysym& key) {
  bool alt = (key.mod & KMOD_ALT) != 0;
  bool ctrl = (key.mod & KMOD_CTRL) != 0;
  bool shift = (key.mod & KMOD_SHIFT) != 0;
  // Tested before keys without Ctrl are turned away, since this hotkey and Pause are the ones that
  // work without it. Ctrl+Pause passes both tests and ends as no hotkey.
  if (alt && !ctrl && isEnter(key.scancode)) return Hotkey::toggleFullscreen;
  if (key.scancode == SDL_SCANCODE_PAUSE && !ctrl) return Hotkey::pause;
  if (!ctrl) return Hotkey::none;
  switch (key.scancode) {
    case SDL_SCANCODE_F5: return shift || alt ? Hotkey::record : Hotkey::screenshot;
    case SDL_SCANCODE_F6: return shift || alt ? Hotkey::none : Hotkey::saveRun;
    case SDL_SCANCODE_F1: return shift || alt ? Hotkey::none : Hotkey::help;
    case SDL_SCANCODE_F2: return shift || alt ? Hotkey::none : Hotkey::pause;
    case SDL_SCANCODE_F4: return shift || alt ? Hotkey::none : Hotkey::quit;
    case SDL_SCANCODE_F3: return shift || alt ? Hotkey::none : Hotkey::inspector;
    case SDL_SCANCODE_F7: return shift || alt ? Hotkey::none : Hotkey::slower;
    case SDL_SCANCODE_F8: return shift || alt ? Hotkey::none : Hotkey::faster;
    // Alt rules the key out even together with Shift.
    case SDL_SCANCODE_F9: return alt ? Hotkey::none : shift ? Hotkey::stepToCall : Hotkey::stepChange;
    default: return Hotkey::none;
  }
}

std::optional<Keystroke> keystrokeOfKey(const SDL_Keysym& key) {
  if (key.scancode == SDL_SCANCODE_KP_ENTER) return Keystroke{0, 0x1C};
  // Must precede the table, which would answer with the plain Tab.
  if (key.scancode == SDL_SCANCODE_TAB && (key.mod & KMOD_SHIFT) != 0) return Keystroke{0, 0x0F};
  if (auto extended = lookUp(extendedKeys, std::size(extendedKeys), key.scancode)) return extended;
  // With Num Lock on these keys give no keystroke here; their digits arrive as SDL's text input.
  if ((key.mod & KMOD_NUM) == 0) {
    if (auto cursor = lookUp(keypadCursorKeys, std::size(keypadCursorKeys), key.scancode)) return cursor;
  }
  bool ctrl = (key.mod & KMOD_CTRL) != 0;
  if (ctrl && key.sym >= SDLK_a && key.sym <= SDLK_z) {
    auto letter = keystrokeForCharacter(char(key.sym));
    // The character is the letter's place in the alphabet, so Ctrl+C gives 99 - 97 + 1 = 3, while
    // the scan code stays that of the letter itself.
    return Keystroke{uint8_t(key.sym - SDLK_a + 1), letter->scanCode};
  }
  // Nothing for keys that type text: WindowInput gets those characters from SDL_TEXTINPUT, and a
  // keystroke from here as well would enter them twice.
  return std::nullopt;
}

// Written by hand beside hotkeyOf, so a key changed there has to be changed here too.
std::vector<std::string> windowHotkeyHelp(const std::string& demoName) {
  return {
      "Ctrl+F5        screenshot " + demoName + "-N.png",
      "Ctrl+Shift+F5  start or stop " + demoName + "-N.gif",
      "Ctrl+F6        save the run as " + demoName + "-N.script",
      "Pause, Ctrl+F2 pause and go on",
      "Ctrl+F7, F8    slower, faster",
      "Ctrl+F9        step while paused (Shift: to the call)",
      "Ctrl+F3        the inspector",
      "Alt+Enter      full screen and back",
      "Ctrl+F4        quit",
      "Ctrl+F1        hide this help",
  };
}

}  // namespace pc
