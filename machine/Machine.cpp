/*
 * Routes port accesses to the game port and the DAC, and brings the one global machine back to its
 * starting state. Modules register setters through addStartValues(), and resetMachine() runs them
 * in order of registration after the machine's own reset.
 */
#include "machine/Machine.hpp"

#include <vector>

#include "machine/HardwareConstants.hpp"

namespace pc {

uint8_t Machine::readPort(uint16_t port) {
  uint8_t value = 0xFF;  // an address with no device reads all ones
  if (port == gamePortAddress) {
    value = gamePort.read();  // the timing loops' port comes first
  } else if (port == dacDataPort) {
    value = vga.dac.readData();
  }
  if (log != nullptr) [[unlikely]]
    record(HardwareEvent::Kind::PortRead, port, value);
  return value;
}

void Machine::writePort(uint16_t port, uint8_t value) {
  record(HardwareEvent::Kind::PortWrite, port, value);
  switch (port) {
    case gamePortAddress: gamePort.fire(); break;
    case dacReadIndexPort: vga.dac.setReadIndex(value); break;
    case dacWriteIndexPort: vga.dac.setWriteIndex(value); break;
    case dacDataPort: vga.dac.writeData(value); break;
    default: break;
  }
}

void Machine::setInterruptsEnabled(bool enabled) {
  // Recorded before the flag changes, so that record() still finds the old state.
  record(enabled ? HardwareEvent::Kind::EnableInterrupts : HardwareEvent::Kind::DisableInterrupts, 0, 0);
  interruptsEnabled = enabled;
}

void Machine::reset() {
  vga.reset();
  gamePort = GamePort{};
  keyboard = KeyboardBuffer{};
  // Frees every block, so pointers obtained from either heap before a reset dangle afterwards.
  nearHeap.releaseAll();
  nearHeap.setCapacity(defaultNearHeapBytes);
  nearHeap.failAllocation(0);
  farHeap.releaseAll();
  farHeap.setCapacity(defaultFarHeapBytes);
  farHeap.failAllocation(0);
  console = ConsoleState{};
  interruptsEnabled = true;
  randomState = 1;
  log = nullptr;
}

uint32_t randomState = 1;

namespace detail {
Machine theMachine;
}

namespace {

std::vector<void (*)()>& startValueSetters() {
  // Built on the first call, so static initialisers in other source files can register in whatever
  // order they run.
  static std::vector<void (*)()> setters;
  return setters;
}

}  // namespace

void addStartValues(void (*setStartValues)()) { startValueSetters().push_back(setStartValues); }

void resetMachine() {
  machine().reset();
  for (void (*setStartValues)() : startValueSetters()) setStartValues();
}

}  // namespace pc
