#pragma once
// Keystrokes shown in test failures as {character, scan code} in hex.

#include <cstdio>
#include <optional>
#include <ostream>

#include "machine/Keys.hpp"

namespace pc {

inline void PrintTo(const Keystroke& key, std::ostream* out) {
  char text[24];
  std::snprintf(text, sizeof text, "{%02Xh, %02Xh}", key.character, key.scanCode);
  *out << text;
}

}  // namespace pc
