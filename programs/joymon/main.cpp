// joymon: a live monitor of two analogue joysticks in text mode. It reads the four axes
// and four buttons over and over, through the BIOS joystick service or, when the first
// argument starts with "1", by timing the game port's one-shots itself, and redraws the
// values in place without clearing the screen between passes.
//
// Keys: any key ends the program. Screen: rows 1-4 the positions of joystick A and B,
// X and Y; rows 6-9 a line for each button held down. Without joystick A it stops at
// once with a message and status 1.

#include "joystick/Joystick.hpp"
#include "platform/Console.hpp"
#include "platform/Keyboard.hpp"
#include "platform/Program.hpp"
#include "programs/joymon/MonitorScreen.hpp"

int demoMain(int argc, char* argv[]) {
  usePort = (argc > 1 && argv[1][0] == '1') ? 1 : 0;
  // The game port's first read finds which axes have a stick; later reads time only those.
  readJoystick(1);
  if (joyAX == 0 && joyAY == 0) {
    writeText("No joystick connected...\r\n\r\nAborting!!!");
    return 1;
  }

  setCursorShape(0);
  flushKeys();
  clearTextScreen();

  while (!keyPending()) {
    readJoystick(0);
    showPositions();
    showButtons(uint8_t(readButtons(0xF0)));
  }

  flushKeys();
  clearTextScreen();
  setCursorShape(2);
  return 0;
}
