#pragma once
// The line and circle routines of primdirect. Each computes a pixel's offset in the
// video window at segment A000h itself and stores the colour's low byte there in line.

#include <cstdint>

namespace primdirect {

// A line stepped one pixel at a time along its longer axis, the other coordinate
// following a single-precision slope and truncated. Pixels right of column 319 are
// skipped, and stepping stops at the right or bottom edge; the left and top edges are
// not guarded. A one-point line is plotted only when it lies on the screen.
void drawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour);

// A circle of 720 points, one every half degree from 0, each point clamped onto the
// screen one coordinate at a time.
void drawCircle(int16_t cx, int16_t cy, int16_t radius, int16_t colour);

}  // namespace primdirect
