#pragma once
// The state of the machine as one number, so that two runs can be told apart or found
// equal without comparing snapshots: FNV-1a (64-bit: offset basis cbf29ce484222325h,
// prime 100000001b3h) over these bytes, in this order:
//
//   1 byte       the video mode (03h or 13h)
//   3 bytes      the cursor's column and row, 0-based, and 1 if it is visible, else 0
//   65536 bytes  the video window at A000h
//   768 bytes    the DAC: red, green and blue of entries 0 to 255, each 0 to 63
//   4000 bytes   the 80x25 text screen, row after row: character, then attribute
//
// The bytes are the machine's own, independent of the computer and the build, so a
// hash is the same everywhere. Written as 16 lowercase hex digits.
//
// The last picture of mode 13h that a mode set left (Vga::lastPicture) hashes the same
// way over its 64000 bytes, then the 768 of its DAC.

#include <cstdint>
#include <optional>
#include <string>

#include "machine/Machine.hpp"

namespace pc {

uint64_t stateHash(const Machine& machine);
// The last picture's hash; none before the machine has left mode 13h.
std::optional<uint64_t> lastPictureHash(const Machine& machine);

// The hash as 16 lowercase hex digits, as `verify` lines and snapshots write it.
std::string stateHashText(uint64_t hash);

}  // namespace pc
