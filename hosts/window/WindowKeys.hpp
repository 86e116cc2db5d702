#pragma once
// The keys pressed in the window as keystrokes of the PC keyboard. Printable characters
// come from SDL's text input (so the layout and Shift are the user's); this maps the
// keys that type no text: Enter, Esc, Tab, Backspace, Ctrl+letter, and the extended
// keys (arrows, Home, End, PgUp, PgDn, Ins, Del, F1 to F12, the keypad's Enter and, with
// Num Lock off, its cursor keys), which become two-code keys.
//
// The host's keys (hosts/common/Hotkey.hpp) never reach the demo. The window's quit key
// is Ctrl+F4, not Ctrl+Q: the window hands Ctrl+letters to the demo as the PC's keyboard
// gives them (Ctrl+Q is code 17, which a PC program may read), and it keeps the
// hotkeys' family of Ctrl+F-keys; Alt+F4 is the window manager's own close.

#include <SDL.h>

#include <optional>
#include <string>
#include <vector>

#include "hosts/common/Hotkey.hpp"
#include "machine/Keys.hpp"

namespace pc {

Hotkey hotkeyOf(const SDL_Keysym& key);
std::optional<Keystroke> keystrokeOfKey(const SDL_Keysym& key);

// The window's hotkeys as its help panel lists them, one a line, with the demo's name
// in the files' names.
std::vector<std::string> windowHotkeyHelp(const std::string& demoName);

}  // namespace pc
