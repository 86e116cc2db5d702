/*
 * Picks one output per call and remembers it, so that leave() is called only on a change.
 */
#include "hosts/interactive/OutputChoice.hpp"

#include "machine/Vga.hpp"

namespace pc {

PictureOutput* OutputChoice::placeFor(const OutputPlaces& places, uint8_t mode) {
  PictureOutput* output = places.window;
  // Graphics mode without a terminal picture falls back to terminalText, which may be nullptr too.
  if (output == nullptr)
    output = places.terminalPicture != nullptr && mode == graphicsMode ? places.terminalPicture : places.terminalText;
  if (output != shownOn_) {
    if (shownOn_ != nullptr) shownOn_->leave();
    shownOn_ = output;
  }
  return output;
}

}  // namespace pc
