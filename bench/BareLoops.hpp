#pragma once
// The bare limits: the same work as a demo's hot path, written as plainly as C++
// allows, into an ordinary 64 KiB array instead of the emulated video window.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace bench {

using PlainWindow = std::array<uint8_t, 65536>;

// The runtime's generator, kept in a register: bits 16 to 30 of the state.
struct BareRandom {
  uint32_t state = 1;
  int16_t next() {
    state = state * 1103515245u + 12345u;
    return int16_t((state >> 16) & 0x7FFF);
  }
};

// One store per pixel of the line, stepped in 16.16 fixed point along its longer axis:
// as many stores as drawLine makes for the same end points.
inline int bareLine(PlainWindow& window, int x1, int y1, int x2, int y2, uint8_t colour) {
  const int dx = x2 - x1;
  const int dy = y2 - y1;
  const int steps = std::max(std::abs(dx), std::abs(dy));
  const int32_t stepX = steps != 0 ? dx * 65536 / steps : 0;
  const int32_t stepY = steps != 0 ? dy * 65536 / steps : 0;
  int32_t x = x1 * 65536 + 32768;
  int32_t y = y1 * 65536 + 32768;
  for (int i = 0; i <= steps; ++i) {
    window[uint16_t((y >> 16) * 320 + (x >> 16))] = colour;
    x += stepX;
    y += stepY;
  }
  return steps + 1;
}

// 720 sine and cosine pairs, one every half degree, each with one store.
inline void bareCircle(PlainWindow& window, int cx, int cy, int radius, uint8_t colour) {
  constexpr double degreesToRadians = 0.017453292522222223;
  for (int step = 0; step < 720; ++step) {
    const double angle = step * 0.5 * degreesToRadians;
    const int x = int(radius * std::cos(angle) + cx);
    const int y = int(radius * std::sin(angle) + cy);
    window[uint16_t(y * 320 + x)] = colour;
  }
}

}  // namespace bench
