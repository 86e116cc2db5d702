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
// Ctrl+Alt+F5 (ESC [ 1 5 ; 7 ~), which starts and stops a recording, and Ctrl+F6
// (ESC [ 1 7 ; 5 ~), which saves the run so far, belong to the host: they type nothing,
// and are added to hotkeys when it is given.

#include <string>
#include <vector>

#include "hosts/common/Hotkey.hpp"
#include "machine/Keys.hpp"

namespace pc {

// Takes the keystrokes from the front of input, leaving an unfinished sequence there.
std::vector<Keystroke> takeTerminalKeys(std::string& input, bool inputQuiet, std::vector<Hotkey>* hotkeys = nullptr);

}  // namespace pc
