/*
 * Switches the video mode: a refused request changes nothing, while an accepted one homes the
 * cursor and reloads the palette even when memory is kept.
 */
#include "Vga.hpp"

namespace pc {

bool Vga::setMode(uint8_t requested, bool keepMemory) {
  bool available = requested == textMode || (requested == graphicsMode && hasMode13h);
  if (!available) return false;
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
