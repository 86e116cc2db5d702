#pragma once
// Random coordinates, lines and circles on the mode 13h screen, the same in every run,
// drawn from the ranges that the primitives demos use.

#include <cstdint>
#include <random>
#include <vector>

namespace bench {

struct Point {
  int16_t x;
  int16_t y;
};
struct Line {
  Point from;
  Point to;
};
struct Circle {
  Point centre;
  int16_t radius;
};

inline Point randomPoint(std::mt19937& random) { return {int16_t(random() % 320), int16_t(random() % 200)}; }

inline std::vector<Point> randomPoints(int count) {
  std::mt19937 random(1);
  std::vector<Point> points(count);
  for (Point& point : points) point = randomPoint(random);
  return points;
}

inline std::vector<Line> randomLines(int count) {
  std::mt19937 random(2);
  std::vector<Line> lines(count);
  for (Line& line : lines) line = {randomPoint(random), randomPoint(random)};
  return lines;
}

inline std::vector<Circle> randomCircles(int count) {
  std::mt19937 random(3);
  std::vector<Circle> circles(count);
  for (Circle& circle : circles) circle = {randomPoint(random), int16_t(random() % 100)};
  return circles;
}

}  // namespace bench
