// A demo for testing the scripted runs themselves: it reports what the script set up
// (cursor, heaps, adapter, game port, sticks), then echoes key codes until 'q' and
// ends with status 3.

#include "platform/Console.hpp"
#include "platform/Hardware.hpp"
#include "platform/Keyboard.hpp"
#include "platform/Memory.hpp"
#include "platform/Program.hpp"
#include "platform/Timing.hpp"
#include "video/Video.hpp"

int demoMain(int argc, char* argv[]) {
  int16_t graphics = setVideoMode(0x13);
  int16_t modeSeen = getVideoMode();
  if (graphics) setVideoMode(0x03);
  writeText("probe");
  void* nearBlock = nearAllocate(1000);
  FarPointer farBlock = farAllocateZeroed(1, 1000);
  printText("|near %s|far %s|vga %d %d|port %u", nearBlock ? "ok" : "null", farBlock.isNull() ? "null" : "ok", graphics,
            modeSeen, unsigned(inPort(0x201)));
  Registers r;
  r.setAh(0x84);
  r.dx = 1;
  callInterrupt(0x15, r);
  printText("|bios %u %u %u %u", r.ax, r.bx, r.cx, r.dx);
  for (int i = 1; i < argc; ++i) printText("|arg %s", argv[i]);
  writeText("\r\n");
  nearFree(nearBlock);
  farFree(farBlock);

  for (;;) {
    int code = readKey();
    printText("%d ", code);
    if (code == 'q') break;
    if (code == 'd') delayMs(1000);
  }
  return 3;
}
