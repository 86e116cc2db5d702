/*
 * Copies the parts of the video state that make up the visible screen and later compares a machine
 * against such a copy. The mode chooses which parts count, both when copying and when comparing,
 * while the DAC counts in either mode.
 */
#include "hosts/common/ScreenCopy.hpp"

#include <algorithm>

namespace pc {

namespace {

bool sameText(const TextScreen& a, const TextScreen& b) {
  for (int row = 0; row < TextScreen::rows; ++row) {
    for (int column = 0; column < TextScreen::columns; ++column) {
      if (!(a.cell(column, row) == b.cell(column, row))) return false;
    }
  }
  return true;
}

}  // namespace

void capture(const Machine& machine, ScreenCopy& screen) {
  const Vga& vga = machine.vga;
  screen.mode = vga.mode;
  // Only the current mode's fields are refreshed; the others keep what an earlier capture left.
  if (vga.mode == graphicsMode) {
    std::copy_n(vga.videoWindow.begin(), screenBytes, screen.pixels.begin());
  } else {
    screen.text = vga.textScreen;
    screen.cursorColumn = vga.cursorColumn;
    screen.cursorRow = vga.cursorRow;
    screen.cursorVisible = vga.cursorVisible;
  }
  screen.dac = vga.dac.entries();
}

bool shows(const Machine& machine, const ScreenCopy& screen) {
  const Vga& vga = machine.vga;
  // The mode must match first, since the fields of the other mode may be stale.
  if (vga.mode != screen.mode || vga.dac.entries() != screen.dac) return false;
  if (vga.mode == graphicsMode) {
    return std::equal(screen.pixels.begin(), screen.pixels.end(), vga.videoWindow.begin());
  }
  return sameText(vga.textScreen, screen.text);
}

bool showsWithCursor(const Machine& machine, const ScreenCopy& screen) {
  if (!shows(machine, screen)) return false;
  const Vga& vga = machine.vga;
  // Graphics mode passes without a cursor check, as capture stores no cursor there.
  return vga.mode == graphicsMode || (vga.cursorColumn == screen.cursorColumn && vga.cursorRow == screen.cursorRow &&
                                      vga.cursorVisible == screen.cursorVisible);
}

}  // namespace pc
