#pragma once
// How a failed assertion prints a picture's rectangle: "WIDTHxHEIGHT at X,Y".

#include <ostream>

#include "hosts/common/PictureLayout.hpp"

namespace pc {

inline void PrintTo(const PictureRect& rect, std::ostream* out) {
  *out << rect.width << "x" << rect.height << " at " << rect.x << "," << rect.y;
}

}  // namespace pc
