#pragma once
// The key names of scripts (`key NAME`), which the window's and the terminal's key
// tables name their keys by too.

#include <optional>
#include <string>
#include <string_view>

#include "machine/Keys.hpp"

namespace pc {

// The keystroke of a key name: a single printable character, or space, enter, esc,
// tab, backspace, up, down, left, right, home, end, pgup, pgdn, ins, del, f1 to f12.
std::optional<Keystroke> keystrokeByName(std::string_view name);

// The name of a keystroke, the one that keystrokeByName takes back to it; none for a
// keystroke that has no name (Ctrl+letters, the keypad's Enter, characters of code
// page 437 beyond ASCII).
std::optional<std::string> keyNameOf(Keystroke key);

}  // namespace pc
