// joysnap: one read of the raw game port, told in sentences. It reads port 201h once,
// without firing the one-shots, and reports each of its eight bits: a timer bit that
// is 1 means the axis's capacitor is still charging ("not charged"), 0 that it is
// "fully charged"; a button bit is 0 while the button is held ("pressed").
//
// Keys: none; the program reports and ends. Screen: four capacitor lines, an empty
// line and four button lines, written from wherever the cursor stands; nothing is
// cleared.

#include <cstdint>

#include "platform/Console.hpp"
#include "platform/Hardware.hpp"
#include "platform/Program.hpp"

namespace {

bool bitSet(uint8_t bits, int bit) { return (bits >> bit) & 1; }

const char* capacitorState(uint8_t bits, int bit) { return bitSet(bits, bit) ? "not" : "fully"; }

// The word "not " carries its own space so that a held button reads "is pressed".
const char* buttonState(uint8_t bits, int bit) { return bitSet(bits, bit) ? "not " : ""; }

}  // namespace

int demoMain(int, char*[]) {
  uint8_t bits = inPort(gamePortAddress);  // port 201h

  printText("Capacitor for Joystick A's X-axis is %s charged.\r\n", capacitorState(bits, 0));
  printText("Capacitor for Joystick A's Y-axis is %s charged.\r\n", capacitorState(bits, 1));
  printText("Capacitor for Joystick B's X-axis is %s charged.\r\n", capacitorState(bits, 2));
  printText("Capacitor for Joystick B's Y-axis is %s charged.\r\n", capacitorState(bits, 3));
  printText("\r\nButton 1 on Joystick A is %spressed.\r\n", buttonState(bits, 4));
  printText("Button 2 on Joystick A is %spressed.\r\n", buttonState(bits, 5));
  printText("Button 1 on Joystick B is %spressed.\r\n", buttonState(bits, 6));
  printText("Button 2 on Joystick B is %spressed.\r\n", buttonState(bits, 7));
  return 0;
}
