#pragma once
#include <cstdint>

// The next number of the runtime's pseudo-random sequence, 0 to 32767. The generator is
// never seeded, so every run of a program draws the same sequence.
int16_t randomNumber();
