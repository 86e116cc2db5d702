#include "programs/figure/FigureLine.hpp"

#include <utility>

#include "video/Video.hpp"

void drawFigureLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour) {
  if (x1 == x2) {
    int16_t top = y1 < y2 ? y1 : y2;
    int16_t bottom = y1 < y2 ? y2 : y1;
    for (int16_t y = top; y <= bottom; ++y) {
      putPixel(x1, y, colour);
      if (y == bottom) break;  // bottom may be 32767, the last value of y
    }
    return;
  }
  if (x1 > x2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  float slope = float(int16_t(y2 - y1)) / float(int16_t(x2 - x1));
  float fy = float(y1);
  for (int16_t x = x1;; ++x) {
    putPixel(x, int16_t(fy), colour);
    if (x == x2) break;  // x2 may be 32767, the last value of x
    fy = fy + slope;
  }
}
