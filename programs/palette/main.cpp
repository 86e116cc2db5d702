// palette: palette animation in mode 13h. Three lines of text are drawn on the
// graphics screen through the BIOS in the console's text attribute, colour 7 on a
// normal start; then, ten times a second, DAC entry 7 gets a new random colour, so
// every pixel of the text changes colour together while video memory stays untouched.
//
// Keys: the first key starts the colour cycling, the second ends the program.
// Screen: "Hello Palette World!" and a prompt on black, a second prompt once the
// cycling starts, all three in the changing colour.

#include "palette/Palette.hpp"
#include "platform/Console.hpp"
#include "platform/Keyboard.hpp"
#include "platform/Program.hpp"
#include "platform/Random.hpp"
#include "platform/Timing.hpp"
#include "video/Video.hpp"

namespace {
constexpr int16_t textColour = 7;
}

int demoMain(int, char*[]) {
  // With BIOS text output the console draws its glyphs into the graphics screen.
  setBiosTextOutput(true);
  if (!setVideoMode(0x13)) {
    writeText("Failed to initialize VGA video mode.\r\nAborting...\r\n");
    return 1;
  }

  moveCursor(10, 9);
  writeText("Hello Palette World!");
  moveCursor(2, 13);
  writeText("Press a key and watch me change colors");
  flushKeys();
  waitKey();

  moveCursor(6, 17);
  writeText("Press a key to end this demo");
  flushKeys();

  while (!keyPending()) {
    uint8_t red = uint8_t(randomNumber() % 64);
    uint8_t green = uint8_t(randomNumber() % 64);
    uint8_t blue = uint8_t(randomNumber() % 64);
    setPaletteEntry(textColour, dacColor(red, green, blue));
    delayMs(100);
  }

  flushKeys();
  setVideoMode(0x03);
  return 0;
}
