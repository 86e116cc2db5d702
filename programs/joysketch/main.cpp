// joysketch: drawing on the mode 13h screen with joystick A, read through the BIOS
// joystick service. On every pass the stick's position sets one pixel in the current
// colour; button 1 steps the colour once per press, which takes remembering whether the
// button was seen up since the last step.
//
// Keys: button 2 of joystick A or any key ends the program. Screen: the trail of the
// stick, each stretch in the colour of its press, starting in blue (colour 1).

#include "joystick/Joystick.hpp"
#include "platform/Keyboard.hpp"
#include "platform/Program.hpp"
#include "programs/joysketch/SketchPlot.hpp"
#include "video/Video.hpp"

namespace {
constexpr uint16_t buttonA1 = 0x10;
constexpr uint16_t buttonA2 = 0x20;
}  // namespace

int demoMain(int, char*[]) {
  uint8_t colour = 1;
  bool armed = true;  // the next press of button 1 steps the colour
  uint16_t x = 0;
  uint16_t y = 0;

  if (!setVideoMode(0x13)) return 1;
  flushKeys();

  // Button 2 is asked first, so holding it ends the loop without a look at the keyboard.
  while (readButtons(buttonA2) == 0 && !keyPending()) {
    readJoystickInto(&x, &y, nullptr, nullptr);
    bool held = readButtons(buttonA1) != 0;
    if (armed && held) {
      colour = uint8_t(colour + 1);
      armed = false;
    } else if (!armed) {
      armed = !held;
    }
    plotWrapped(x, y, colour);
  }

  flushKeys();
  setVideoMode(0x03);
  return 0;
}
