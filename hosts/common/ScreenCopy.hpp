#pragma once
// One moment of the machine's screen, copied (a few tens of kilobytes, no drawing): the
// mode, the shown part of the video window, the text screen with its cursor and the
// DAC. A recording keeps such copies to draw them later on its encoder's thread; the
// live hosts keep the one last shown, to tell cheaply (a few microseconds, far less
// than drawing) whether the screen has changed since.

#include <array>
#include <cstdint>

#include "machine/Machine.hpp"

namespace pc {

struct ScreenCopy {
  uint8_t mode = textMode;
  std::array<uint8_t, screenBytes> pixels{};  // mode 13h
  TextScreen text;                            // text mode
  int cursorColumn = 0;                       // 0-based, text mode
  int cursorRow = 0;
  bool cursorVisible = true;
  DacTable dac{};
};

void capture(const Machine& machine, ScreenCopy& screen);

// Whether the machine shows what the screen holds: the same mode, the same DAC and the
// same pixels (mode 13h) or text cells (text mode). The cursor is not part of the
// picture (the window and the recordings draw none).
bool shows(const Machine& machine, const ScreenCopy& screen);
// The same, and in text mode the same cursor, as a terminal shows it.
bool showsWithCursor(const Machine& machine, const ScreenCopy& screen);

}  // namespace pc
