/*
 * Stores a byte and then tells changeWatch's watcher, if one is set, of stores inside videoMemory,
 * even those that leave the value unchanged.
 */
#include "machine/ChangeWatch.hpp"

namespace pc {

ChangeWatch changeWatch;

void writeWatched(uint8_t* byte, uint8_t value) {
  uint8_t before = *byte;
  *byte = value;
  if (byte < videoMemory.data() || byte >= videoMemory.data() + videoMemory.size()) return;
  if (changeWatch.watcher == nullptr) return;
  Change change{Change::Kind::video, uint16_t(byte - videoMemory.data()), 0, before, value, changeWatch.site};
  changeWatch.watcher(change, changeWatch.context);
}

}  // namespace pc
