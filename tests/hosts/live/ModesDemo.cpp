// A demo for the terminal picture's tests: text, then mode 13h with a filled screen,
// then the text screen again, each until a key.

#include "platform/Console.hpp"
#include "platform/Keyboard.hpp"
#include "platform/Program.hpp"
#include "video/Video.hpp"

int demoMain(int, char*[]) {
  writeText("before the picture\r\n");
  readKey();
  if (!setVideoMode(0x13)) return 1;
  for (uint16_t offset = 0; offset < 64000; ++offset) videoBuffer[offset] = 4;  // red
  readKey();
  setVideoMode(0x03);
  writeText("back in text mode\r\n");
  readKey();
  return 0;
}
