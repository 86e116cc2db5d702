#pragma once
// One joystick as a host reads it from a device of the computer it runs on: attached
// or not, its position (0 left or top, 1 right or bottom) and its two buttons. The game
// port takes it as joystick A or B.

#include "machine/GamePort.hpp"

namespace pc {

struct StickReading {
  bool attached = false;
  double x = 0.5;
  double y = 0.5;
  // Held now, or pressed since the last reading (a click shorter than the host's look
  // at the device counts as held for one reading).
  bool button1 = false;
  bool button2 = false;

  bool operator==(const StickReading&) const = default;
};

// Puts the reading into the game port as the given stick; a stick that is not attached
// is taken out and its buttons let go.
inline void applyStickReading(GamePort& port, Stick stick, const StickReading& reading) {
  if (reading.attached) {
    port.attach(stick, reading.x, reading.y);
  } else {
    port.detach(stick);
  }
  int firstButton = stick == Stick::A ? 0 : 2;
  port.setButton(firstButton, reading.attached && reading.button1);
  port.setButton(firstButton + 1, reading.attached && reading.button2);
}

// A 16-bit signed axis value of SDL (-32768 to 32767) as a position from 0 to 1, with
// no dead zone: every step of the device reaches the game port.
constexpr double positionOfAxis(int value) { return (value + 32768) / 65535.0; }

}  // namespace pc
