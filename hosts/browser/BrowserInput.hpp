#pragma once
// The page's input as the PC's: keys from the DOM's KeyboardEvent and gamepad axes
// from the Gamepad API. Pure functions, so that they are tested without a browser.
//
// Printable characters come from the event's `key` (so the layout and Shift are the
// user's); Enter, Esc, Tab, Backspace, Ctrl+letter and the extended keys (arrows,
// Home, End, PgUp, PgDn, Ins, Del, F1 to F12, the keypad's Enter and, with Num Lock
// off, its cursor keys, which the browser names as the arrows) become the same
// keystrokes as in the window, the extended ones two-code keys.
//
// A key has one receiver: a key that reaches the demo is kept from the browser (the
// page prevents its default: an arrow does not scroll, F5 does not reload, Ctrl+L does
// not go to the address bar), and a key that the browser keeps never reaches the demo.
//
// Some keys belong to the host and never reach the demo, as in the window: Alt+Enter
// toggles full screen, Ctrl+F5 saves a screenshot, Ctrl+Shift+F5 (or Ctrl+Alt+F5, where
// it arrives, or Ctrl+Alt+Shift+F5) starts and stops a recording, Pause pauses the demo
// and goes on; for watching a technique work, Ctrl+F3 shows and hides the inspector,
// Ctrl+F7 goes slower and Ctrl+F8 faster, and while paused Ctrl+F9 makes the next
// single change and Ctrl+Shift+F9 runs to the demo's next call.
//
// Ctrl with a letter reaches the demo as its control code (Ctrl+A is 1, ... Ctrl+Z 26)
// where a PC program gets one from the BIOS: Ctrl with a letter and no other modifier.
// The rest stays the browser's and never reaches the demo: Ctrl+Shift with a letter
// (the developer tools, a closed tab back; on the PC it gives the code that Ctrl with
// the letter gives), Ctrl+W, Ctrl+T, Ctrl+N and Ctrl+Q (which close and open tabs and
// windows and quit, and which browsers give no page), Ctrl with a digit or a sign (the
// tabs, the zoom), Cmd with any key, Tab and Shift+Tab (the focus off the picture), Alt
// with a key (Alt+Left goes back), F11 and F12 (full screen, the developer tools),
// Ctrl+Tab and Ctrl+PgUp/PgDn (the tabs).

#include <optional>
#include <string_view>

#include "machine/Keys.hpp"

namespace pc {

struct BrowserKeyEvent {
  std::string_view key;   // KeyboardEvent.key: "a", "A", "é", "ArrowUp", "F5", ...
  std::string_view code;  // KeyboardEvent.code: "KeyA", "NumpadEnter", ...
  bool ctrl = false;
  bool alt = false;
  bool shift = false;
  bool meta = false;
};

enum class BrowserHotkey {
  none,
  toggleFullscreen,
  screenshot,
  record,
  pause,
  inspector,
  slower,
  faster,
  step,
  stepToCall
};

BrowserHotkey browserHotkeyOf(const BrowserKeyEvent& event);
// The keystroke that the key gives the demo; none for a key that the browser keeps.
std::optional<Keystroke> keystrokeOfBrowserKey(const BrowserKeyEvent& event);

// A Gamepad API axis (-1 to 1) as a position from 0 to 1, clamped.
double positionOfPadAxis(double value);

}  // namespace pc
