/*
 * Blanks and scrolls the row-major cell array in place.
 */
#include "machine/TextScreen.hpp"

#include <algorithm>

namespace pc {

void TextScreen::clear(uint8_t attribute) { cells_.fill(TextCell{' ', attribute}); }

void TextScreen::scrollUp(uint8_t attribute) {
  // The ranges overlap, which std::copy allows because the destination starts before the source.
  std::copy(cells_.begin() + columns, cells_.end(), cells_.begin());
  std::fill(cells_.end() - columns, cells_.end(), TextCell{' ', attribute});
}

}  // namespace pc
