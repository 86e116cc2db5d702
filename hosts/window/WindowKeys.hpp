#pragma once
// The keys pressed in the window as keystrokes of the PC keyboard. Printable characters
// come from SDL's text input (so the layout and Shift are the user's); this maps the
// keys that type no text: Enter, Esc, Tab, Backspace, Ctrl+letter, and the extended
// keys (arrows, Home, End, PgUp, PgDn, Ins, Del, F1 to F12, the keypad's Enter and, with
// Num Lock off, its cursor keys), which become two-code keys.
//
// The host's keys (hosts/common/Hotkey.hpp) never reach the demo.

#include <SDL.h>

#include <optional>

#include "hosts/common/Hotkey.hpp"
#include "machine/Keys.hpp"

namespace pc {

Hotkey hotkeyOf(const SDL_Keysym& key);
std::optional<Keystroke> keystrokeOfKey(const SDL_Keysym& key);

}  // namespace pc
