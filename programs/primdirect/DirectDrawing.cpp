/*
 * Draws lines and circles by storing bytes straight into video memory. A line steps in float along
 * its longer axis, a circle walks around its angle, and both turn the truncated coordinates into
 * an offset.
 */
#include "programs/primdirect/DirectDrawing.hpp"

#include <utility>

#include "platform/FarPointer.hpp"
#include "platform/Maths.hpp"

namespace primdirect {

namespace {

// 3.141592654 / 180: pi is taken to ten digits only.
constexpr double degreesToRadians = 0.017453292522222223;

}  // namespace

void drawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour) {
  const FarPointer screen = farPointer(videoSegment, 0);
  const uint8_t value = uint8_t(colour);
  float adx = float(int16_t(x2 - x1));
  float ady = float(int16_t(y2 - y1));
  if (adx < 0) adx = -adx;
  if (ady < 0) ady = -ady;

  // Steep line: y steps by 1 and x follows. The ends are swapped if needed so that y rises; from
  // (0, 0) to (50, 100) the slope is 0.5 and row 3 gets column 1.
  if (ady > adx) {
    if (y2 < y1) {
      std::swap(x1, x2);
      std::swap(y1, y2);
    }
    const float slope = float(int16_t(x2 - x1)) / float(int16_t(y2 - y1));
    float fx = x1;
    float fy = y1;
    while (fy <= y2 && fy < 200.0f) {
      // Stepping goes on past a skipped pixel, since a line that starts right of the screen may
      // still enter it.
      if (fx < 320.0f) screen[uint16_t(int(fy) * 320 + int(fx))] = value;
      fx = fx + slope;
      fy = fy + 1.0f;
    }
  } else if (adx != 0 || ady != 0) {
    if (x2 < x1) {
      std::swap(x1, x2);
      std::swap(y1, y2);
    }
    // The divisor cannot be 0: adx is at least ady here and they are not both 0.
    const float slope = float(int16_t(y2 - y1)) / float(int16_t(x2 - x1));
    float fy = y1;
    float fx = x1;
    while (fx <= x2 && fx < 320.0f) {
      if (fy < 200.0f) screen[uint16_t(int(fy) * 320 + int(fx))] = value;
      fy = fy + slope;
      fx = fx + 1.0f;
    }
  } else if (x1 >= 0 && x1 < 320 && y1 >= 0 && y1 < 200) {
    screen[uint16_t(y1 * 320 + x1)] = value;
  }
}

void drawCircle(int16_t cx, int16_t cy, int16_t radius, int16_t colour) {
  const FarPointer screen = farPointer(videoSegment, 0);
  const uint8_t value = uint8_t(colour);
  // Steps of 0.5 are exact in binary, so the angle gathers no rounding error.
  for (float angle = 0.0f; angle < 360.0f; angle = angle + 0.5f) {
    const float rad = float(double(angle) * degreesToRadians);
    float px = float(double(radius) * cosine(double(rad)) + double(cx));
    float py = float(double(radius) * sine(double(rad)) + double(cy));
    // With cx 10 and radius 50, the points left of the screen pile up in column 0.
    if (px < 0.0f) {
      px = 0.0f;
    } else if (px >= 320.0f) {
      px = 319.0f;
    }
    if (py < 0.0f) {
      py = 0.0f;
    } else if (py >= 200.0f) {
      py = 199.0f;
    }
    screen[uint16_t(int(py) * 320 + int(px))] = value;
  }
}

}  // namespace primdirect
