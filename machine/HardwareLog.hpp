#pragma once
// A record of what a program did to the hardware, in order: port reads and writes,
// changes of the interrupt flag and BIOS calls. Tests attach one to the machine to
// check port sequences and the interrupt state around them; normally none is attached.

#include <cstdint>
#include <vector>

namespace pc {

struct HardwareEvent {
  enum class Kind : uint8_t { PortRead, PortWrite, DisableInterrupts, EnableInterrupts, Interrupt };
  Kind kind;
  uint16_t port = 0;              // the port, or the interrupt number for Kind::Interrupt
  uint8_t value = 0;              // the byte moved, or AH for Kind::Interrupt
  bool interruptsEnabled = true;  // the flag while the event happened
  friend bool operator==(const HardwareEvent&, const HardwareEvent&) = default;
};

using HardwareLog = std::vector<HardwareEvent>;

}  // namespace pc
