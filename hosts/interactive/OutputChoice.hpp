#pragma once
// Where an interactive run shows the screen: the window once it is open, else mode 13h
// as the terminal picture (text mode in the terminal's own text), else the terminal's
// text where the terminal can show it, else nowhere. One place at a time: the place
// left for another is told so (PictureOutput::leave), so that the terminal picture is
// cleared before the text screen is drawn in the same terminal.

#include <cstdint>

#include "hosts/common/PictureOutput.hpp"

namespace pc {

// The places there are now (nullptr for one that is not).
struct OutputPlaces {
  PictureOutput* window = nullptr;
  PictureOutput* terminalPicture = nullptr;
  PictureOutput* terminalText = nullptr;
};

class OutputChoice {
 public:
  // The place for the screen in mode; the place it was shown on before is left if
  // another takes its turn.
  PictureOutput* placeFor(const OutputPlaces& places, uint8_t mode);
  // Nothing is shown anywhere from now on (the places are about to go).
  void forget() { shownOn_ = nullptr; }

 private:
  PictureOutput* shownOn_ = nullptr;
};

}  // namespace pc
