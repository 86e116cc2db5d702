#pragma once
// Mode 13h shown as a picture in the terminal (TerminalPicture), on the alternate
// screen, drawn in full when the terminal asks for it (a change of size).

#include "hosts/common/PictureOutput.hpp"
#include "hosts/common/ScreenImage.hpp"
#include "hosts/terminal/Terminal.hpp"
#include "hosts/terminal/TerminalPicture.hpp"

namespace pc {

class TerminalPictureOutput : public PictureOutput {
 public:
  TerminalPictureOutput(Terminal& terminal, TerminalGraphics graphics)
      : terminal_(terminal), picture_(terminal, graphics) {}

  void show(const Machine& machine) override;
  bool needsRedraw() const override { return terminal_.needsRedraw(); }
  // Clears the picture, so that the text screen can be drawn in its place.
  void leave() override;

  const TerminalPicture& picture() const { return picture_; }

 private:
  Terminal& terminal_;
  TerminalPicture picture_;
  ScreenImage image_;
};

}  // namespace pc
