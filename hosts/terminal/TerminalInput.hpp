#pragma once
// The terminal as a source of input: the keys in the bytes it sends (TerminalKeys), the
// recording hotkey among them, and its mouse reports, which make the mouse over the
// picture (or over the text screen) joystick A where no controller is.

#include <functional>
#include <vector>

#include "hosts/common/InputSource.hpp"
#include "hosts/common/PictureLayout.hpp"
#include "hosts/common/StickReading.hpp"
#include "hosts/terminal/Terminal.hpp"
#include "hosts/terminal/TerminalMouse.hpp"

namespace pc {

class TerminalInput : public InputSource {
 public:
  // mouseCells: the cells over which the mouse spans the stick's range, as they are now.
  TerminalInput(Terminal& terminal, std::function<PictureRect()> mouseCells)
      : terminal_(terminal), mouseCells_(std::move(mouseCells)) {}

  void take(KeyboardBuffer& keyboard, TimePoint now, std::vector<Hotkey>& hotkeys) override;
  void addWakeDescriptors(std::vector<int>& descriptors) const override;

  bool reportsMouse() const { return terminal_.canReportMouse(); }
  // The mouse as joystick A at the host's turn (TerminalMouse).
  StickReading mouseStick(uint64_t turn) { return mouse_.reading(turn); }

 private:
  Terminal& terminal_;
  std::function<PictureRect()> mouseCells_;
  TerminalMouse mouse_;
  std::vector<MouseReport> reports_;
};

}  // namespace pc
