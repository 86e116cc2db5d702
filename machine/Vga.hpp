#pragma once
// The VGA adapter: the current mode, the 64 KiB video window at A000h, the DAC, the
// text screen and the hardware cursor.
//
// Mode 13h shows the first 64000 bytes of the window as 320x200 pixels, one palette
// index each; the remaining 1536 bytes are memory like the rest but not shown. Mode 03h
// shows the 80x25 text screen. An adapter without mode 13h (hasMode13h false) keeps its
// mode when asked for 13h.
//
// The last picture of mode 13h (its 64000 bytes and the DAC) is kept as a mode set
// leaves it, so that what a program showed is still known once it is back in text mode,
// where every program's screen looks alike at its end.

#include <array>
#include <cstdint>

#include "machine/Dac.hpp"
#include "machine/HardwareConstants.hpp"
#include "machine/TextScreen.hpp"
#include "machine/VideoMemory.hpp"

namespace pc {

inline constexpr uint8_t textMode = 0x03;
inline constexpr uint8_t graphicsMode = 0x13;

struct Vga {
  uint8_t mode = textMode;
  bool hasMode13h = true;
  VideoWindow& videoWindow = videoMemory;
  Dac dac;
  TextScreen textScreen;
  int cursorColumn = 0;  // 0-based
  int cursorRow = 0;
  bool cursorVisible = true;

  struct Picture {
    std::array<uint8_t, screenBytes> pixels{};
    DacTable dac{};
  };
  bool hasLastPicture = false;  // since the adapter was switched on
  Picture lastPicture;

  Vga() { reset(); }
  Vga(const Vga&) = delete;
  Vga& operator=(const Vga&) = delete;

  // The adapter as it is switched on: text mode, a cleared window, the default palette.
  void reset();

  // Sets mode 03h or 13h: the cursor goes home and the default palette is loaded, and
  // unless keepMemory is set, video memory is cleared (the text screen to blanks in
  // light grey, the video window to 0). Returns false, changing nothing, for a mode
  // that the adapter lacks.
  bool setMode(uint8_t requested, bool keepMemory);
};

}  // namespace pc
