#pragma once
#include <cstdint>

// Sets the pixel at a reported stick position, taken modulo 320 and 200 as unsigned
// 16-bit values so that any reading lands on the screen.
void plotWrapped(uint16_t x, uint16_t y, uint8_t colour);
