#pragma once
// The keystrokes in the bytes that a terminal in raw mode sends: printable characters,
// control characters (Ctrl+letter, Enter, Tab, Backspace), UTF-8 characters that the
// PC character set has, and the escape sequences of the extended keys (arrows, Home,
// End, PgUp, PgDn, Ins, Del, F1 to F12, in the xterm, VT220 and Linux console forms,
// with or without modifiers), which become two-code keys.
//
// A lone Esc byte cannot be told from the start of a sequence until the terminal has
// gone quiet, so an unfinished sequence stays in the input until more bytes arrive or
// the caller says that none will (inputQuiet): then a lone Esc is the Esc key.
//
// The host's keys (hosts/common/Hotkey.hpp) type nothing: Ctrl+F5 and Ctrl+Shift+F5
// (and Ctrl+Alt+F5, Ctrl+Alt+Shift+F5) as ESC [ 1 5 ; modifiers ~, Ctrl+F6 as
// ESC [ 1 7 ; 5 ~, Ctrl+F1 and Ctrl+F2 as ESC [ 1 ; 5 P/Q or ESC [ 1 1/1 2 ; 5 ~, and
// Pause where a terminal sends it (ESC [ 5 7 3 6 2 u, in the kitty keyboard protocol).
// They are added to hotkeys when it is given.

#include <string>
#include <vector>

#include "hosts/common/Hotkey.hpp"
#include "machine/Keys.hpp"

namespace pc {

// Takes the keystrokes from the front of input, leaving an unfinished sequence there.
std::vector<Keystroke> takeTerminalKeys(std::string& input, bool inputQuiet, std::vector<Hotkey>* hotkeys = nullptr);

}  // namespace pc
