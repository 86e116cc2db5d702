#pragma once
#include <cstdint>

// The live screen of joymon, drawn over itself on every pass without clearing it.

// Rows 1-4: the four positions of the joystick module as signed 16-bit numbers, each
// followed by two spaces that blank digits left over from a longer value; row 5 empty.
void showPositions();

// Rows 6-9: for the buttons A1, A2, B1, B2 (bits 10h, 20h, 40h, 80h of held), the
// button's line when its bit is set, else 31 spaces that blank that line.
void showButtons(uint8_t held);
