/*
 * Renders the machine's screen into one reused image and hands it to the terminal picture; leaving
 * does nothing unless a picture is shown.
 */
#include "hosts/terminal/TerminalPictureOutput.hpp"

namespace pc {

void TerminalPictureOutput::show(const Machine& machine) {
  terminal_.takeAlternateScreen();
  bool whole = terminal_.takeRedrawRequest();
  renderScreen(machine, image_);
  picture_.show(image_, whole);
}

void TerminalPictureOutput::leave() {
  if (!picture_.shown()) return;
  picture_.hide();
  terminal_.forgetShown();
}

}  // namespace pc
