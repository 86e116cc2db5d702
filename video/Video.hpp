#pragma once
// The video module: switching between the 80x25 colour text mode 0x03 and the
// 320x200, 256-colour mode 0x13, and the layout of the mode 13h screen.
//
// Pixel (x, y) is the byte at offset y * 320 + x from videoBuffer, computed in 16-bit
// arithmetic, so every offset falls inside the 64 KiB video window; offsets 64000 to
// 65535 are in the window but not shown.

#include <cstdint>

#include "platform/CallSite.hpp"
#include "platform/FarPointer.hpp"
#include "platform/Hardware.hpp"  // screenWidth, screenHeight, screenBytes

// The first byte of the framebuffer: segment A000h, offset 0. A constant, so that
// putPixel is one multiply-add, one addition and one store.
inline constexpr FarPointer videoBuffer = farPointer(videoSegment, 0);

// 1 when the mode is in force afterwards, 0 when not (an adapter without it).
int16_t setVideoMode(int16_t mode);
int16_t getVideoMode();

// Stores the low byte of colour at pixel (x, y); neither coordinate is tested. (where:
// the caller's line, for the inspector; see platform/CallSite.hpp.)
inline void putPixel(int16_t x, int16_t y, int16_t colour, CallerLine where = callerLine()) {
  CallSite site(where);
  videoBuffer[uint16_t(y * screenWidth + x)] = uint8_t(colour);
}

// Fills the 64000 screen bytes with the low byte of colour.
void clearScreen(int16_t colour);
