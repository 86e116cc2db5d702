#pragma once
// A fresh machine for each sprite test, a patterned video window to draw over, test
// images, and the pictures that drawing them should leave, worked out pixel by pixel.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "machine/Machine.hpp"
#include "platform/FarPointer.hpp"
#include "tests/support/FreshMachine.hpp"

namespace spritetest {

// An image whose bytes are all different, with a zero at every seventh byte (the
// first one included) where a transparent sprite leaves the screen alone.
inline std::vector<uint8_t> testImage(int width, int height, uint8_t salt = 0) {
  std::vector<uint8_t> image(size_t(width) * height);
  for (size_t i = 0; i < image.size(); ++i) image[i] = i % 7 == 0 ? 0 : uint8_t(0x80 + salt + i % 97);
  return image;
}

inline FarPointer pointerTo(std::vector<uint8_t>& bytes) { return farPointer(bytes.data()); }

struct Rect {
  int left, top, right, bottom;
};

// The window after an image is put at (x, y): unclipped through 16-bit offsets, or
// only where it falls inside the clip rectangle.
inline std::vector<uint8_t> withImage(std::vector<uint8_t> window, const std::vector<uint8_t>& image, int width,
                                      int height, int x, int y, bool transparent, const Rect* clip = nullptr) {
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; ++c) {
      uint8_t pixel = image[size_t(r) * width + c];
      if (transparent && pixel == 0) continue;
      int sx = x + c, sy = y + r;
      if (clip == nullptr) {
        window[uint16_t(sy * 320 + sx)] = pixel;
      } else if (sx >= clip->left && sx <= clip->right && sy >= clip->top && sy <= clip->bottom) {
        window[size_t(sy) * 320 + sx] = pixel;
      }
    }
  }
  return window;
}

inline std::string firstDifference(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected) {
  for (size_t i = 0; i < expected.size(); ++i) {
    if (actual[i] != expected[i]) {
      return "offset " + std::to_string(i) + " (" + std::to_string(i % 320) + "," + std::to_string(i / 320) +
             "): " + std::to_string(actual[i]) + " instead of " + std::to_string(expected[i]);
    }
  }
  return "same";
}

class ScreenFixture : public pctest::FreshMachineTest {
 protected:
  static uint8_t& at(int x, int y) { return pc::machine().vga.videoWindow[uint16_t(y * 320 + x)]; }
  static std::vector<uint8_t> window() {
    const auto& w = pc::machine().vga.videoWindow;
    return {w.begin(), w.end()};
  }
  // Every byte of the window nonzero and most of them different from their neighbours.
  static std::vector<uint8_t> fillPattern() {
    auto& w = pc::machine().vga.videoWindow;
    for (size_t i = 0; i < w.size(); ++i) w[i] = uint8_t(1 + i % 251);
    return window();
  }
  static size_t farBlocks() { return pc::machine().farHeap.liveBlocks(); }
  static size_t nearBlocks() { return pc::machine().nearHeap.liveBlocks(); }
};

}  // namespace spritetest
