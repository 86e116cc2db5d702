/*
 * Redraws the monitor's text in place. The positions go out from the top left corner and the
 * button lines follow from wherever the cursor then stands, so showButtons has to run right after
 * showPositions.
 */
#include "programs/joymon/MonitorScreen.hpp"

#include "joystick/Joystick.hpp"
#include "platform/Console.hpp"

void showPositions() {
  moveCursor(1, 1);
  printText(
      "Joystick A - X Axis = %d  \r\nJoystick A - Y Axis = %d  \r\n"
      "Joystick B - X Axis = %d  \r\nJoystick B - Y Axis = %d  \r\n\r\n",
      int16_t(joyAX), int16_t(joyAY), int16_t(joyBX), int16_t(joyBY));
}

void showButtons(uint8_t held) {
  struct ButtonLine {
    uint8_t bit;
    const char* text;
  };
  static constexpr ButtonLine lines[] = {
      {0x10, "Button 1 on Joystick A pressed.\r\n"},
      {0x20, "Button 2 on Joystick A pressed.\r\n"},
      {0x40, "Button 1 on Joystick B pressed.\r\n"},
      {0x80, "Button 2 on Joystick B pressed.\r\n"},
  };
  // Exactly as long as each button text, so a released button leaves no letters behind.
  static constexpr const char* blank = "                               \r\n";  // 31 spaces

  for (const ButtonLine& line : lines) writeText((held & line.bit) != 0 ? line.text : blank);
}
