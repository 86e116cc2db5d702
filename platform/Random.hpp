#pragma once
#include <cstdint>

#include "machine/RandomState.hpp"

// The next number of the runtime's pseudo-random sequence, 0 to 32767. The generator is
// never seeded, so every run of a program draws the same sequence.
inline int16_t randomNumber() {
  // A linear congruential generator; bits 16 to 30 of the state are the result.
  uint32_t& state = pc::randomState;
  state = state * 1103515245u + 12345u;
  return int16_t((state >> 16) & 0x7FFF);
}
