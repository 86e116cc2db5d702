/*
 * Switches and queries the video mode through interrupt 10h, and clears the screen through the far
 * pointer.
 */
#include "video/Video.hpp"

#include "platform/Hardware.hpp"
#include "platform/Memory.hpp"

int16_t setVideoMode(int16_t mode) {
  Registers registers;
  registers.setAh(0x00);
  registers.setAl(uint8_t(mode));
  callInterrupt(0x10, registers);
  // The mode is read back because a refused one leaves the old in force.
  return getVideoMode() == mode ? 1 : 0;
}

int16_t getVideoMode() {
  Registers registers;
  registers.ax = 0x0F00;
  callInterrupt(0x10, registers);
  return int16_t(registers.al());
}

void clearScreen(int16_t colour) { farMemoryFill(videoBuffer, uint8_t(colour), screenBytes); }
