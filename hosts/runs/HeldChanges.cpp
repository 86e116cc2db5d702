/*
 * Takes a demo's changes out of the machine and puts them back in order, with shown_ marking how
 * many stand.
 */
#include "hosts/runs/HeldChanges.hpp"

#include <algorithm>

#include "machine/VideoMemory.hpp"

namespace pc {

void putChange(Machine& machine, const Change& change, bool after) {
  uint8_t value = after ? change.after : change.before;
  if (change.kind == Change::Kind::video) {
    videoMemory[change.at] = value;
    return;
  }
  DacEntry& entry = machine.vga.dac.entry(uint8_t(change.at));
  (change.component == 0 ? entry.red : change.component == 1 ? entry.green : entry.blue) = value;
}

void HeldChanges::hideBackTo(Machine& machine, size_t shown) {
  // Last first matters when a byte changed twice: undoing 2 to 3, then 1 to 2, leaves 1.
  for (size_t index = changes_.size(); index > shown; --index) putChange(machine, changes_[index - 1], false);
  shown_ = std::min(shown, changes_.size());
}

const Change& HeldChanges::showNext(Machine& machine) {
  // Needs hidden() > 0; the index is not checked.
  const Change& change = changes_[shown_++];
  putChange(machine, change, true);
  return change;
}

void HeldChanges::showAll(Machine& machine) {
  while (hidden() > 0) showNext(machine);
}

void HeldChanges::clear() {
  changes_.clear();
  shown_ = 0;
}

}  // namespace pc
