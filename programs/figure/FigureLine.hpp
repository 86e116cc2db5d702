#pragma once
#include <cstdint>

// Draws a line by stepping along x one column at a time, y following a single-precision
// slope; a vertical line is drawn row by row. Pixels go through putPixel, unchecked.
void drawFigureLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour);
