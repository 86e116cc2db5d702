#pragma once
// The ball of the ball and clipball demos: 10 by 10 pixels of colour 14, 0 where the
// background shows through. The tests and the benchmarks share this copy; each demo
// keeps its own, so that it reads on its own.

#include <cstdint>

inline constexpr int ballSide = 10;

inline constexpr uint8_t ballImage[ballSide][ballSide] = {
    {0, 0, 0, 14, 14, 14, 14, 0, 0, 0},       {0, 14, 14, 14, 14, 14, 14, 14, 14, 0},
    {0, 14, 14, 0, 0, 14, 14, 14, 14, 0},     {14, 14, 0, 0, 14, 14, 14, 14, 14, 14},
    {14, 14, 0, 14, 14, 14, 14, 14, 14, 14},  {14, 14, 14, 14, 14, 14, 14, 14, 14, 14},
    {14, 14, 14, 14, 14, 14, 14, 14, 14, 14}, {0, 14, 14, 14, 14, 14, 14, 14, 14, 0},
    {0, 14, 14, 14, 14, 14, 14, 14, 14, 0},   {0, 0, 0, 14, 14, 14, 14, 0, 0, 0},
};
