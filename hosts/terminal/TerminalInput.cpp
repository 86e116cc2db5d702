/*
 * Passes on one round of terminal input, keys before mouse reports, and lists descriptors to wait
 * on.
 */
#include "hosts/terminal/TerminalInput.hpp"

namespace pc {

void TerminalInput::take(KeyboardBuffer& keyboard, TimePoint now, std::vector<Hotkey>& hotkeys) {
  terminal_.readKeys(keyboard, now);
  for (Hotkey hotkey : terminal_.takeHotkeys()) hotkeys.push_back(hotkey);
  terminal_.takeMouseReports(reports_);
  // The layout callback runs only when there are reports to place.
  if (!reports_.empty()) mouse_.take(reports_, mouseCells_());
}

void TerminalInput::addWakeDescriptors(std::vector<int>& descriptors) const {
  for (int descriptor : terminal_.inputDescriptors()) {
    // A negative number is no open descriptor.
    if (descriptor >= 0) descriptors.push_back(descriptor);
  }
}

}  // namespace pc
