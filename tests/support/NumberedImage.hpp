#pragma once
// A picture whose every pixel tells where it stands (row in bits 12 and up, column in
// the bits below), so a scaled copy shows exactly which source pixel each of its
// pixels came from.

#include <cstdint>

#include "hosts/common/ScreenImage.hpp"

inline pc::ScreenImage numberedImage(int width, int height) {
  pc::ScreenImage image;
  image.width = width;
  image.height = height;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) image.pixels.push_back(0xFF000000u | uint32_t(y) << 12 | uint32_t(x));
  }
  return image;
}
