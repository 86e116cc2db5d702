/*
 * Checks how a window's SDL key events are sorted, by feeding made-up key symbols to two functions
 * and comparing the results with tables. keystrokeOfKey turns a key into the character code and
 * scan code that a PC program would read, or into nothing when the key types text or does nothing
 * by itself. hotkeyOf names the window's own command for a key and its modifiers, or none. The two
 * answer independently: right Ctrl+F5 is a keystroke to the first and a screenshot to the second,
 * so a caller has to decide which answer goes first. No window or event loop is needed, because
 * both work on the key symbol alone.
 */
#include <gtest/gtest.h>

#include <optional>

#include "hosts/window/WindowKeys.hpp"
#include "tests/support/KeystrokePrinting.hpp"

namespace {

using pc::Hotkey;
using pc::Keystroke;

// Builds the key as SDL would report it. The scancode is the key's place on the keyboard and the
// keycode its meaning in the layout, so a case gives both and they must agree. The fields not set
// here stay zero.
SDL_Keysym keysym(SDL_Scancode scancode, SDL_Keycode sym, uint16_t mod = KMOD_NONE) {
  SDL_Keysym key{};
  key.scancode = scancode;
  key.sym = sym;
  key.mod = mod;
  return key;
}

// An empty keystroke means that the key must give none, which differs from a keystroke whose
// character code is 0.
struct KeyCase {
  const char* what;
  SDL_Keysym key;
  std::optional<Keystroke> keystroke;
};

// The PC's two-code keys have character code 0, and the scan code alone tells them apart.
Keystroke extended(uint8_t scanCode) { return {0, scanCode}; }

// Ctrl with a letter gives the letter's place in the alphabet: A is 0x01, C is 0x03, Z is 0x1A,
// and neither Shift nor Caps Lock changes it. Ctrl+M is the 13th and so shares 0x0D with Enter;
// only the scan codes, 0x32 and 0x1C, tell them apart. Shift+Tab and the keypad's Enter keep the
// scan codes of Tab and Enter but have character code 0.
TEST(WindowKeysTest, KeysThatTypeNoTextBecomeThePcsKeystrokes) {
  const KeyCase cases[] = {
      {"Enter", keysym(SDL_SCANCODE_RETURN, SDLK_RETURN), Keystroke{0x0D, 0x1C}},
      {"Esc", keysym(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE), Keystroke{0x1B, 0x01}},
      {"Tab", keysym(SDL_SCANCODE_TAB, SDLK_TAB), Keystroke{0x09, 0x0F}},
      {"Shift+Tab", keysym(SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LSHIFT), extended(0x0F)},
      {"Backspace", keysym(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE), Keystroke{0x08, 0x0E}},
      {"keypad Enter", keysym(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER), extended(0x1C)},
      {"keypad Enter, Num Lock on", keysym(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NUM), extended(0x1C)},
      {"Ctrl+A", keysym(SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL), Keystroke{0x01, 0x1E}},
      {"Ctrl+C", keysym(SDL_SCANCODE_C, SDLK_c, KMOD_RCTRL), Keystroke{0x03, 0x2E}},
      {"Ctrl+M", keysym(SDL_SCANCODE_M, SDLK_m, KMOD_LCTRL), Keystroke{0x0D, 0x32}},
      {"Ctrl+Shift+Z", keysym(SDL_SCANCODE_Z, SDLK_z, KMOD_LCTRL | KMOD_LSHIFT), Keystroke{0x1A, 0x2C}},
      {"Ctrl+A with Caps Lock", keysym(SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL | KMOD_CAPS), Keystroke{0x01, 0x1E}},
  };
  for (const KeyCase& c : cases) EXPECT_EQ(pc::keystrokeOfKey(c.key), c.keystroke) << c.what;
}

// The scan codes of F1 to F10 run on from 0x3B to 0x44, but F11 and F12 are 0x85 and 0x86, so they
// can't be computed from the same start.
TEST(WindowKeysTest, ExtendedKeysAreTwoCodeKeysWhateverTheModifiers) {
  struct Case {
    SDL_Scancode scancode;
    SDL_Keycode sym;
    uint8_t scanCode;
  } cases[] = {
      {SDL_SCANCODE_UP, SDLK_UP, 0x48},         {SDL_SCANCODE_DOWN, SDLK_DOWN, 0x50},
      {SDL_SCANCODE_LEFT, SDLK_LEFT, 0x4B},     {SDL_SCANCODE_RIGHT, SDLK_RIGHT, 0x4D},
      {SDL_SCANCODE_HOME, SDLK_HOME, 0x47},     {SDL_SCANCODE_END, SDLK_END, 0x4F},
      {SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, 0x49}, {SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, 0x51},
      {SDL_SCANCODE_INSERT, SDLK_INSERT, 0x52}, {SDL_SCANCODE_DELETE, SDLK_DELETE, 0x53},
      {SDL_SCANCODE_F1, SDLK_F1, 0x3B},         {SDL_SCANCODE_F2, SDLK_F2, 0x3C},
      {SDL_SCANCODE_F3, SDLK_F3, 0x3D},         {SDL_SCANCODE_F4, SDLK_F4, 0x3E},
      {SDL_SCANCODE_F5, SDLK_F5, 0x3F},         {SDL_SCANCODE_F6, SDLK_F6, 0x40},
      {SDL_SCANCODE_F7, SDLK_F7, 0x41},         {SDL_SCANCODE_F8, SDLK_F8, 0x42},
      {SDL_SCANCODE_F9, SDLK_F9, 0x43},         {SDL_SCANCODE_F10, SDLK_F10, 0x44},
      {SDL_SCANCODE_F11, SDLK_F11, 0x85},       {SDL_SCANCODE_F12, SDLK_F12, 0x86},
  };
  // One modifier at a time, with left Shift and right Ctrl standing for their kinds. Combinations
  // and Alt are not covered here.
  const uint16_t modifiers[] = {KMOD_NONE, KMOD_LSHIFT, KMOD_RCTRL, KMOD_NUM, KMOD_CAPS};
  for (const Case& c : cases) {
    for (uint16_t mod : modifiers) {
      EXPECT_EQ(pc::keystrokeOfKey(keysym(c.scancode, c.sym, mod)), extended(c.scanCode))
          << SDL_GetScancodeName(c.scancode) << " with modifiers " << std::hex << mod;
    }
  }
}

// With Num Lock off each keypad key gives the scan code of the cursor key it doubles as: keypad 8
// is Up, 0x48, and the period is Delete, 0x53. The 5 is left out, as it doubles as none of them.
TEST(WindowKeysTest, KeypadCursorKeysWithNumLockOffAreTheExtendedKeys) {
  struct Case {
    SDL_Scancode scancode;
    SDL_Keycode sym;
    uint8_t scanCode;
  } cases[] = {
      {SDL_SCANCODE_KP_8, SDLK_KP_8, 0x48}, {SDL_SCANCODE_KP_2, SDLK_KP_2, 0x50},
      {SDL_SCANCODE_KP_4, SDLK_KP_4, 0x4B}, {SDL_SCANCODE_KP_6, SDLK_KP_6, 0x4D},
      {SDL_SCANCODE_KP_7, SDLK_KP_7, 0x47}, {SDL_SCANCODE_KP_1, SDLK_KP_1, 0x4F},
      {SDL_SCANCODE_KP_9, SDLK_KP_9, 0x49}, {SDL_SCANCODE_KP_3, SDLK_KP_3, 0x51},
      {SDL_SCANCODE_KP_0, SDLK_KP_0, 0x52}, {SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, 0x53},
  };
  for (const Case& c : cases) {
    const char* name = SDL_GetScancodeName(c.scancode);
    EXPECT_EQ(pc::keystrokeOfKey(keysym(c.scancode, c.sym)), extended(c.scanCode)) << name;
    // Shift does not stand in for Num Lock: the key stays a cursor key and does not become a
    // digit.
    EXPECT_EQ(pc::keystrokeOfKey(keysym(c.scancode, c.sym, KMOD_LSHIFT)), extended(c.scanCode)) << name;
    // With Num Lock on they type digits, which come as text.
    EXPECT_EQ(pc::keystrokeOfKey(keysym(c.scancode, c.sym, KMOD_NUM)), std::nullopt) << name;
  }
}

// A key that types text must give nothing here, since its character comes separately as text and
// would otherwise count twice. Alt does not change that for a letter. Ctrl makes a keystroke of a
// letter but not of the digit 1, and modifier and lock keys pressed alone give nothing.
TEST(WindowKeysTest, KeysThatTypeTextGiveNoKeystroke) {
  const KeyCase cases[] = {
      {"a", keysym(SDL_SCANCODE_A, SDLK_a), std::nullopt},
      {"Shift+A", keysym(SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT), std::nullopt},
      {"Alt+A", keysym(SDL_SCANCODE_A, SDLK_a, KMOD_LALT), std::nullopt},
      {"1", keysym(SDL_SCANCODE_1, SDLK_1), std::nullopt},
      {"space", keysym(SDL_SCANCODE_SPACE, SDLK_SPACE), std::nullopt},
      {"minus", keysym(SDL_SCANCODE_MINUS, SDLK_MINUS), std::nullopt},
      {"Ctrl+1", keysym(SDL_SCANCODE_1, SDLK_1, KMOD_LCTRL), std::nullopt},
      {"keypad 5", keysym(SDL_SCANCODE_KP_5, SDLK_KP_5, KMOD_NUM), std::nullopt},
      {"keypad plus", keysym(SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS), std::nullopt},
      {"Shift alone", keysym(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT), std::nullopt},
      {"Ctrl alone", keysym(SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL), std::nullopt},
      {"Caps Lock", keysym(SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK), std::nullopt},
  };
  for (const KeyCase& c : cases) EXPECT_EQ(pc::keystrokeOfKey(c.key), c.keystroke) << c.what;
}

// Left and right modifiers count the same, and Caps Lock and Num Lock are ignored, so a lock left
// on does not disable a hotkey. Further modifiers matter key by key. Alt+Enter allows Shift but
// not Ctrl. Ctrl+F5 takes a screenshot, and adding Alt, Shift or both makes it record. Shift turns
// Ctrl+F9 from stepChange into stepToCall, while Ctrl+Shift+F4 is no hotkey. Adding Alt to
// Ctrl+F1, F4, F6 or F9 gives none. Pause works alone or with Alt, but not with Ctrl.
TEST(WindowKeysTest, HotkeysOfTheWindow) {
  struct Case {
    const char* what;
    SDL_Keysym key;
    Hotkey hotkey;
  } cases[] = {
      {"Alt+Enter", keysym(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT), Hotkey::toggleFullscreen},
      {"AltGr+Enter", keysym(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_RALT), Hotkey::toggleFullscreen},
      {"Alt+keypad Enter", keysym(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_LALT), Hotkey::toggleFullscreen},
      {"Alt+Enter, Num Lock on", keysym(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT | KMOD_NUM),
       Hotkey::toggleFullscreen},
      {"Alt+Shift+Enter", keysym(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT | KMOD_LSHIFT), Hotkey::toggleFullscreen},
      {"Ctrl+F5", keysym(SDL_SCANCODE_F5, SDLK_F5, KMOD_LCTRL), Hotkey::screenshot},
      {"right Ctrl+F5", keysym(SDL_SCANCODE_F5, SDLK_F5, KMOD_RCTRL), Hotkey::screenshot},
      {"Ctrl+F5, Caps Lock on", keysym(SDL_SCANCODE_F5, SDLK_F5, KMOD_LCTRL | KMOD_CAPS), Hotkey::screenshot},
      {"Enter", keysym(SDL_SCANCODE_RETURN, SDLK_RETURN), Hotkey::none},
      {"keypad Enter", keysym(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER), Hotkey::none},
      {"Ctrl+Enter", keysym(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LCTRL), Hotkey::none},
      {"Ctrl+Alt+Enter", keysym(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LCTRL | KMOD_LALT), Hotkey::none},
      {"F5", keysym(SDL_SCANCODE_F5, SDLK_F5), Hotkey::none},
      {"Shift+F5", keysym(SDL_SCANCODE_F5, SDLK_F5, KMOD_LSHIFT), Hotkey::none},
      {"Alt+F5", keysym(SDL_SCANCODE_F5, SDLK_F5, KMOD_LALT), Hotkey::none},
      {"Ctrl+Alt+F5", keysym(SDL_SCANCODE_F5, SDLK_F5, KMOD_LCTRL | KMOD_LALT), Hotkey::record},
      {"right Ctrl+AltGr+F5", keysym(SDL_SCANCODE_F5, SDLK_F5, KMOD_RCTRL | KMOD_RALT), Hotkey::record},
      {"Ctrl+Shift+F5", keysym(SDL_SCANCODE_F5, SDLK_F5, KMOD_LCTRL | KMOD_LSHIFT), Hotkey::record},
      {"right Ctrl+right Shift+F5", keysym(SDL_SCANCODE_F5, SDLK_F5, KMOD_RCTRL | KMOD_RSHIFT), Hotkey::record},
      {"Ctrl+Alt+Shift+F5", keysym(SDL_SCANCODE_F5, SDLK_F5, KMOD_LCTRL | KMOD_LALT | KMOD_LSHIFT), Hotkey::record},
      {"Pause", keysym(SDL_SCANCODE_PAUSE, SDLK_PAUSE), Hotkey::pause},
      {"Alt+Pause", keysym(SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_LALT), Hotkey::pause},
      {"Ctrl+Pause (Break)", keysym(SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_LCTRL), Hotkey::none},
      {"Ctrl+F2", keysym(SDL_SCANCODE_F2, SDLK_F2, KMOD_LCTRL), Hotkey::pause},
      {"Ctrl+F1", keysym(SDL_SCANCODE_F1, SDLK_F1, KMOD_LCTRL), Hotkey::help},
      {"Ctrl+Alt+F1", keysym(SDL_SCANCODE_F1, SDLK_F1, KMOD_LCTRL | KMOD_LALT), Hotkey::none},
      {"F1", keysym(SDL_SCANCODE_F1, SDLK_F1), Hotkey::none},
      {"Ctrl+Alt+F4", keysym(SDL_SCANCODE_F4, SDLK_F4, KMOD_LCTRL | KMOD_LALT), Hotkey::none},
      {"Ctrl+F4", keysym(SDL_SCANCODE_F4, SDLK_F4, KMOD_LCTRL), Hotkey::quit},
      {"right Ctrl+F4", keysym(SDL_SCANCODE_F4, SDLK_F4, KMOD_RCTRL), Hotkey::quit},
      {"Ctrl+Shift+F4", keysym(SDL_SCANCODE_F4, SDLK_F4, KMOD_LCTRL | KMOD_LSHIFT), Hotkey::none},
      {"Alt+F4 (the window manager's)", keysym(SDL_SCANCODE_F4, SDLK_F4, KMOD_LALT), Hotkey::none},
      {"Ctrl+Q (the demo's, code 17)", keysym(SDL_SCANCODE_Q, SDLK_q, KMOD_LCTRL), Hotkey::none},
      {"Ctrl+F6", keysym(SDL_SCANCODE_F6, SDLK_F6, KMOD_LCTRL), Hotkey::saveRun},
      {"right Ctrl+F6", keysym(SDL_SCANCODE_F6, SDLK_F6, KMOD_RCTRL), Hotkey::saveRun},
      {"F6", keysym(SDL_SCANCODE_F6, SDLK_F6), Hotkey::none},
      {"Ctrl+Alt+F6", keysym(SDL_SCANCODE_F6, SDLK_F6, KMOD_LCTRL | KMOD_LALT), Hotkey::none},
      {"Alt+A", keysym(SDL_SCANCODE_A, SDLK_a, KMOD_LALT), Hotkey::none},
      {"Ctrl+F3", keysym(SDL_SCANCODE_F3, SDLK_F3, KMOD_LCTRL), Hotkey::inspector},
      {"Ctrl+F7", keysym(SDL_SCANCODE_F7, SDLK_F7, KMOD_LCTRL), Hotkey::slower},
      {"Ctrl+F8", keysym(SDL_SCANCODE_F8, SDLK_F8, KMOD_RCTRL), Hotkey::faster},
      {"Ctrl+F9", keysym(SDL_SCANCODE_F9, SDLK_F9, KMOD_LCTRL), Hotkey::stepChange},
      {"Ctrl+Shift+F9", keysym(SDL_SCANCODE_F9, SDLK_F9, KMOD_LCTRL | KMOD_LSHIFT), Hotkey::stepToCall},
      {"Ctrl+Alt+F9", keysym(SDL_SCANCODE_F9, SDLK_F9, KMOD_LCTRL | KMOD_LALT), Hotkey::none},
      {"F9", keysym(SDL_SCANCODE_F9, SDLK_F9), Hotkey::none},
  };
  // The rows with Hotkey::none matter as much as the others: a hotkey that matched too widely
  // would take keys such as Ctrl+Q, plain F1 or Alt+F4 from the demo or the window manager.
  for (const Case& c : cases) EXPECT_EQ(pc::hotkeyOf(c.key), c.hotkey) << c.what;
}

}  // namespace
