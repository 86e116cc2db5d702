#pragma once
// The facts of the PC's hardware that the machine and the programs both count on, each
// defined here once: the size of the mode 13h screen and the addresses of the I/O ports
// that the machine answers. The services bring them to the programs (Hardware.hpp).

#include <cstdint>

namespace pc {

// Mode 13h: 320x200 pixels, one byte each, row after row from offset 0 of the video
// window.
inline constexpr int16_t screenWidth = 320;
inline constexpr int16_t screenHeight = 200;
inline constexpr uint16_t screenBytes = uint16_t(screenWidth * screenHeight);  // 64000

// The game port: write to fire the four one-shots, read for their bits and the buttons.
inline constexpr uint16_t gamePortAddress = 0x201;
// The VGA DAC: the index of the entry to read next, of the entry to write next, and the
// red, green and blue components of the current entry in turn.
inline constexpr uint16_t dacReadIndexPort = 0x3C7;
inline constexpr uint16_t dacWriteIndexPort = 0x3C8;
inline constexpr uint16_t dacDataPort = 0x3C9;

}  // namespace pc
