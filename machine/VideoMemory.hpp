#pragma once
// The 64 KiB video window of the machine, at segment A000h. It lives at a fixed
// address, so that a far pointer to it is a constant: a demo's pixel loop then keeps the
// window's address in a register instead of reloading it after every byte it stores.

#include <array>
#include <cstdint>

namespace pc {

inline constexpr int videoWindowBytes = 65536;
using VideoWindow = std::array<uint8_t, videoWindowBytes>;

extern VideoWindow videoMemory;

}  // namespace pc
