#pragma once
// The line and circle routines of primitives. Every pixel goes through putPixel, which
// tests no coordinate.

#include <cstdint>

namespace primitives {

// A line stepped one pixel at a time along its longer axis, the other coordinate
// following a single-precision slope and truncated.
void drawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour);

// A circle of 720 points, one every half degree from 0, each point clamped onto the
// screen one coordinate at a time.
void drawCircle(int16_t cx, int16_t cy, int16_t radius, int16_t colour);

}  // namespace primitives
