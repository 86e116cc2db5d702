/*
 * Switches the adapter between its two modes over the one global video window, which each Vga
 * refers to rather than owns.
 */
#include "machine/Vga.hpp"

#include <algorithm>

namespace pc {

VideoWindow videoMemory{};

void Vga::reset() {
  mode = textMode;
  hasMode13h = true;
  videoWindow.fill(0);
  dac = Dac{};
  dac.loadDefaultPalette();
  textScreen = TextScreen{};
  cursorColumn = 0;
  cursorRow = 0;
  cursorVisible = true;
  hasLastPicture = false;
  lastPicture = Picture{};
}

bool Vga::setMode(uint8_t requested, bool keepMemory) {
  bool available = requested == textMode || (requested == graphicsMode && hasMode13h);
  if (!available) return false;
  // Copied before the clear and the palette load below, which would otherwise destroy what is
  // saved; a 13h to 13h set saves nothing.
  if (mode == graphicsMode && requested != graphicsMode) {
    std::copy_n(videoWindow.begin(), screenBytes, lastPicture.pixels.begin());
    lastPicture.dac = dac.entries();
    hasLastPicture = true;
  }
  mode = requested;
  if (!keepMemory) {
    videoWindow.fill(0);
    textScreen.clear(7);
  }
  cursorColumn = 0;
  cursorRow = 0;
  dac.loadDefaultPalette();
  return true;
}

}  // namespace pc
