#pragma once
// The emulated PC: the devices, the keyboard buffer, the two heaps, the interrupt flag
// and the state of the runtime that the demos call (console attribute; the random
// generator's state is a variable of its own, machine/RandomState.hpp, reset with the
// machine). It does no I/O: it reads no file, terminal or clock and writes none; what
// goes wrong is reported to the caller (a heap's release says whether the block was
// its own), and the services and hosts decide. A process has one machine, reached
// through machine(); a test starts from a fresh one with resetMachine().

#include <cstdint>

#include "machine/GamePort.hpp"
#include "machine/HardwareLog.hpp"
#include "machine/Heap.hpp"
#include "machine/KeyboardBuffer.hpp"
#include "machine/RandomState.hpp"
#include "machine/Registers.hpp"
#include "machine/Vga.hpp"

namespace pc {

struct ConsoleState {
  uint8_t attribute = 7;
  bool biosOutput = false;
};

class Machine {
 public:
  static constexpr uint32_t defaultNearHeapBytes = 40 * 1024;
  static constexpr uint32_t defaultFarHeapBytes = 384 * 1024;

  Vga vga;
  GamePort gamePort;
  KeyboardBuffer keyboard;
  Heap nearHeap{defaultNearHeapBytes};
  Heap farHeap{defaultFarHeapBytes};
  ConsoleState console;
  bool interruptsEnabled = true;
  HardwareLog* log = nullptr;

  uint8_t readPort(uint16_t port);
  void writePort(uint16_t port, uint8_t value);
  void setInterruptsEnabled(bool enabled);
  // The BIOS: INT 10h (video) and INT 15h (joystick); other interrupts return the
  // registers unchanged with the carry flag set.
  void interrupt(uint8_t number, Registers& registers);

  // Back to the state of a machine just switched on; heap blocks still held are freed.
  void reset();

 private:
  void record(HardwareEvent::Kind kind, uint16_t port, uint8_t value) {
    if (log != nullptr) log->push_back({kind, port, value, interruptsEnabled});
  }
};

namespace detail {
extern Machine theMachine;
}

inline Machine& machine() { return detail::theMachine; }

// The variables that a program's modules keep for the whole run (such as the joystick
// module's method and axis mask) lie outside the machine, but a fresh machine stands for
// a program just loaded: each such module names here the function that gives its
// variables their start values.
void addStartValues(void (*setStartValues)());
// A fresh PC: the machine as just switched on and every module's variables at their
// start values.
void resetMachine();

}  // namespace pc
