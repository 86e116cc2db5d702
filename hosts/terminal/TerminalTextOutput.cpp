/*
 * Every picture goes out while terminal_ is mirroring; before that, only one unlike startPicture_.
 */
#include "hosts/terminal/TerminalTextOutput.hpp"

namespace pc {

void TerminalTextOutput::show(const Machine& machine) {
  TextPicture picture = textPictureOf(machine);
  if (terminal_.mirroring() || picture != startPicture_) terminal_.show(picture);
}

}  // namespace pc
