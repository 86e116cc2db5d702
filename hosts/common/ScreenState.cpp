/*
 * Copies the mode, the first screenBytes of the video window, the DAC and the text picture out of
 * a machine, and compares a machine with that copy later; before the first take nothing matches.
 */
#include "hosts/common/ScreenState.hpp"

#include <algorithm>

namespace pc {

bool ScreenState::matches(const Machine& machine) const {
  const Vga& vga = machine.vga;
  return taken_ && mode_ == vga.mode && dac_ == vga.dac.entries() &&
         std::equal(pixels_.begin(), pixels_.end(), vga.videoWindow.begin()) && text_ == textPictureOf(machine);
}

void ScreenState::take(const Machine& machine) {
  const Vga& vga = machine.vga;
  taken_ = true;
  mode_ = vga.mode;
  std::copy_n(vga.videoWindow.begin(), screenBytes, pixels_.begin());
  dac_ = vga.dac.entries();
  text_ = textPictureOf(machine);
}

}  // namespace pc
