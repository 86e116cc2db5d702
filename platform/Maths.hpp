#pragma once
#include <cmath>

// Sine and cosine of an angle in radians, in double precision.
inline double sine(double radians) { return std::sin(radians); }
inline double cosine(double radians) { return std::cos(radians); }
