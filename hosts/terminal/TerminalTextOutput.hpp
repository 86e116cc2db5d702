#pragma once
// The text screen mirrored to the terminal (Terminal::show). The mirror starts once the
// demo has put something on the text screen, so a graphics demo that never does leaves
// the terminal's screen alone.

#include "hosts/common/PictureOutput.hpp"
#include "hosts/common/TextPicture.hpp"
#include "hosts/terminal/Terminal.hpp"

namespace pc {

class TerminalTextOutput : public PictureOutput {
 public:
  // The machine's text screen as the demo finds it, which is not mirrored until it
  // changes.
  TerminalTextOutput(Terminal& terminal, const Machine& machineAtStart)
      : terminal_(terminal), startPicture_(textPictureOf(machineAtStart)) {}

  void show(const Machine& machine) override;
  bool needsRedraw() const override { return terminal_.needsRedraw(); }

 private:
  Terminal& terminal_;
  TextPicture startPicture_;
};

}  // namespace pc
