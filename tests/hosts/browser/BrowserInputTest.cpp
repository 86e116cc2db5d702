/*
 * Checks how a key event of the browser is shared out between the PC program, the host and the
 * browser itself. The same event goes through two functions: keystrokeOfBrowserKey gives the
 * keystroke that the program reads, or nothing, and browserHotkeyOf gives the host's own command,
 * or none. An event for which both give nothing is left to the browser, as the case names tell.
 * The last test checks how a gamepad axis is scaled to a stick position. The tests share no state,
 * so a new case is just a new row in a table.
 */
#include <gtest/gtest.h>

#include <optional>

#include "hosts/browser/BrowserInput.hpp"
#include "tests/support/KeystrokePrinting.hpp"

namespace {

using pc::BrowserHotkey;
using pc::BrowserKeyEvent;
using pc::Keystroke;

// One event and the keystroke that it must give; nullopt means that it types nothing in the
// program. The text in what appears only in failure messages.
struct KeyCase {
  const char* what;
  BrowserKeyEvent event;
  std::optional<Keystroke> keystroke;
};

// A key without a character: the character byte is 0 and the scan code alone tells the key, so Up
// is {0, 0x48}.
Keystroke extended(uint8_t scanCode) { return {0, scanCode}; }

// The flags that may follow in a braced event are Ctrl, Alt, Shift and Cmd, in that order; those
// left out count as not held.
BrowserKeyEvent key(const char* name, const char* code) { return {name, code}; }
BrowserKeyEvent ctrl(const char* name, const char* code) { return {name, code, true}; }

// The scan code goes with the character, not with the key pressed: '@' typed on KeyQ gives 0x03,
// the 2 key of a US keyboard, and a keypad 8 gives 0x09 of the digit row. A character with no such
// key, like é, gets scan code 0. Ctrl with a letter gives the letter's place in the alphabet, so
// Ctrl+L is 0x0C, with Caps Lock or without.
TEST(BrowserInputTest, KeysBecomeThePcsKeystrokesAsInTheWindow) {
  const KeyCase cases[] = {
      {"a", key("a", "KeyA"), Keystroke{'a', 0x1E}},
      {"Shift+a", {"A", "KeyA", false, false, true}, Keystroke{'A', 0x1E}},
      {"space", key(" ", "Space"), Keystroke{' ', 0x39}},
      {"digit on the keypad, Num Lock on", key("8", "Numpad8"), Keystroke{'8', 0x09}},
      {"a character of the PC's set beyond ASCII", key("é", "Quote"), Keystroke{0x82, 0}},
      {"AltGr+q on a German layout", {"@", "KeyQ", true, true}, Keystroke{'@', 0x03}},
      {"Enter", key("Enter", "Enter"), Keystroke{0x0D, 0x1C}},
      {"Esc", key("Escape", "Escape"), Keystroke{0x1B, 0x01}},
      {"Backspace", key("Backspace", "Backspace"), Keystroke{0x08, 0x0E}},
      {"keypad Enter", key("Enter", "NumpadEnter"), extended(0x1C)},
      {"up", key("ArrowUp", "ArrowUp"), extended(0x48)},
      {"keypad 8, Num Lock off", key("ArrowUp", "Numpad8"), extended(0x48)},
      {"right", key("ArrowRight", "ArrowRight"), extended(0x4D)},
      {"PgDn", key("PageDown", "PageDown"), extended(0x51)},
      {"Del", key("Delete", "Delete"), extended(0x53)},
      {"F1", key("F1", "F1"), extended(0x3B)},
      {"F5", key("F5", "F5"), extended(0x3F)},
      {"F10", key("F10", "F10"), extended(0x44)},
      {"Ctrl+Down", ctrl("ArrowDown", "ArrowDown"), extended(0x50)},
      {"Ctrl+A", ctrl("a", "KeyA"), Keystroke{0x01, 0x1E}},
      {"Ctrl+Z", ctrl("z", "KeyZ"), Keystroke{0x1A, 0x2C}},
      {"Ctrl+L is the demo's, not the address bar's", ctrl("l", "KeyL"), Keystroke{0x0C, 0x26}},
      {"Ctrl+R is the demo's, not a reload", ctrl("r", "KeyR"), Keystroke{0x12, 0x13}},
      {"Ctrl+A with Caps Lock on", ctrl("A", "KeyA"), Keystroke{0x01, 0x1E}},
      {"Ctrl+Shift+C opens the developer tools", {"C", "KeyC", true, false, true}, std::nullopt},
      {"Ctrl+Shift+T brings a tab back", {"T", "KeyT", true, false, true}, std::nullopt},
      {"Ctrl+W closes the tab", ctrl("w", "KeyW"), std::nullopt},
      {"Ctrl+T opens a tab", ctrl("t", "KeyT"), std::nullopt},
      {"Ctrl+N opens a window", ctrl("n", "KeyN"), std::nullopt},
      {"Ctrl+Q quits", ctrl("q", "KeyQ"), std::nullopt},
      {"Ctrl+1 goes to the first tab", ctrl("1", "Digit1"), std::nullopt},
      {"Ctrl+minus zooms out", ctrl("-", "Minus"), std::nullopt},
      {"Ctrl+plus zooms in", {"+", "Equal", true, false, true}, std::nullopt},
      {"Cmd+a belongs to the browser", {"a", "KeyA", false, false, false, true}, std::nullopt},
      {"Cmd+l belongs to the browser", {"l", "KeyL", false, false, false, true}, std::nullopt},
      {"Tab moves the focus", key("Tab", "Tab"), std::nullopt},
      {"Shift+Tab moves it back", {"Tab", "Tab", false, false, true}, std::nullopt},
      {"Alt+Left goes back", {"ArrowLeft", "ArrowLeft", false, true}, std::nullopt},
      {"Alt+f opens a menu", {"f", "KeyF", false, true}, std::nullopt},
      {"F11 is the browser's full screen", key("F11", "F11"), std::nullopt},
      {"F12 opens the developer tools", key("F12", "F12"), std::nullopt},
      {"Ctrl+Tab changes the tab", ctrl("Tab", "Tab"), std::nullopt},
      {"Ctrl+PgDn changes the tab", ctrl("PageDown", "PageDown"), std::nullopt},
      {"Pause alone types nothing", key("Pause", "Pause"), std::nullopt},
      {"Shift alone", key("Shift", "ShiftLeft"), std::nullopt},
      {"a dead key", key("Dead", "BracketLeft"), std::nullopt},
      {"a character the PC's set lacks", key("€", "KeyE"), std::nullopt},
      {"an unnamed key", key("Unidentified", ""), std::nullopt},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(pc::keystrokeOfBrowserKey(c.event), c.keystroke);
    // Pause is the one row that is a hotkey. The others must not be, or one press would both type
    // a key and command the host.
    if (c.event.key != "Pause") {
      EXPECT_EQ(pc::browserHotkeyOf(c.event), BrowserHotkey::none);
    }
  }
}

// Added modifiers change the meaning: Ctrl+F5 takes a screenshot, and Shift, Alt or both on top
// make it a recording, whereas Ctrl added to Pause or to Alt+Enter leaves no hotkey.
TEST(BrowserInputTest, AltEnterCtrlF5CtrlShiftF5AndPauseBelongToTheHost) {
  EXPECT_EQ(pc::browserHotkeyOf(key("Pause", "Pause")), BrowserHotkey::pause);
  EXPECT_EQ(pc::browserHotkeyOf({"Pause", "Pause", false, false, true}), BrowserHotkey::pause);
  EXPECT_EQ(pc::browserHotkeyOf(ctrl("Pause", "Pause")), BrowserHotkey::none);
  EXPECT_EQ(pc::browserHotkeyOf({"Enter", "Enter", false, true}), BrowserHotkey::toggleFullscreen);
  EXPECT_EQ(pc::browserHotkeyOf({"Enter", "NumpadEnter", false, true}), BrowserHotkey::toggleFullscreen);
  EXPECT_EQ(pc::browserHotkeyOf(ctrl("F5", "F5")), BrowserHotkey::screenshot);
  EXPECT_EQ(pc::browserHotkeyOf({"F5", "F5", true, false, true}), BrowserHotkey::record);
  EXPECT_EQ(pc::browserHotkeyOf({"F5", "F5", true, true}), BrowserHotkey::record);
  EXPECT_EQ(pc::browserHotkeyOf({"F5", "F5", true, true, true}), BrowserHotkey::record);
  EXPECT_EQ(pc::browserHotkeyOf({"Enter", "Enter", true, true}), BrowserHotkey::none);
}

// A second modifier beside Ctrl cancels the hotkey, except that Shift turns the F9 step into
// stepToCall.
TEST(BrowserInputTest, TheKeysForWatchingATechniqueBelongToTheHostWithCtrlOnly) {
  struct Case {
    pc::BrowserKeyEvent event;
    BrowserHotkey hotkey;
  };
  const Case cases[] = {
      {ctrl("F3", "F3"), BrowserHotkey::inspector},
      {ctrl("F7", "F7"), BrowserHotkey::slower},
      {ctrl("F8", "F8"), BrowserHotkey::faster},
      {ctrl("F9", "F9"), BrowserHotkey::step},
      {{"F9", "F9", true, false, true}, BrowserHotkey::stepToCall},
      {key("F3", "F3"), BrowserHotkey::none},
      {key("F9", "F9"), BrowserHotkey::none},
      {{"F7", "F7", false, false, true}, BrowserHotkey::none},
      {{"F7", "F7", true, false, true}, BrowserHotkey::none},
      {{"F9", "F9", true, true}, BrowserHotkey::none},
      {{"F8", "F8", true, false, false, true}, BrowserHotkey::none},
  };
  for (const Case& c : cases) EXPECT_EQ(pc::browserHotkeyOf(c.event), c.hotkey) << c.event.key;
}

// The position is (axis + 1) / 2 held within 0..1: 0.5 gives 0.75, while -1.5 would give -0.25 and
// ends at 0. The expected values are exact in binary, so plain equality will do.
TEST(BrowserInputTest, PadAxesSpanTheStickFromEdgeToEdge) {
  EXPECT_EQ(pc::positionOfPadAxis(-1.0), 0.0);
  EXPECT_EQ(pc::positionOfPadAxis(0.0), 0.5);
  EXPECT_EQ(pc::positionOfPadAxis(0.5), 0.75);
  EXPECT_EQ(pc::positionOfPadAxis(1.0), 1.0);
  EXPECT_EQ(pc::positionOfPadAxis(-1.5), 0.0);
  EXPECT_EQ(pc::positionOfPadAxis(2.0), 1.0);
}

}  // namespace
