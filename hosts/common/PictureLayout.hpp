#pragma once
// Where the machine's picture stands in a window: the largest rectangle of the PC
// monitor's 4:3 shape that fits, centred, with black bars on the other sides. A mode
// 13h pixel is then 1.2 times as tall as it is wide, as on the monitor.

#include <algorithm>
#include <cstdint>
#include <optional>

namespace pc {

struct PictureRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const PictureRect&, const PictureRect&) = default;
};

inline PictureRect pictureRectIn(int windowWidth, int windowHeight) {
  // The side that limits the picture fills the window; the other is 4:3 of it, rounded
  // to the nearest pixel, which never exceeds the window.
  int width = windowWidth;
  int height = windowHeight;
  if (int64_t(windowWidth) * 3 > int64_t(windowHeight) * 4) {
    width = std::min(windowWidth, int((int64_t(windowHeight) * 8 + 3) / 6));
  } else {
    height = std::min(windowHeight, int((int64_t(windowWidth) * 6 + 4) / 8));
  }
  width = std::max(width, 1);
  height = std::max(height, 1);
  return {(windowWidth - width) / 2, (windowHeight - height) / 2, width, height};
}

// A point of the window as a position on the picture, 0 to 1 on each axis; points
// beyond the picture count as its edge.
struct PicturePosition {
  double x = 0.5;
  double y = 0.5;
};

inline PicturePosition positionOnPicture(const PictureRect& picture, int windowX, int windowY) {
  auto along = [](int at, int start, int length) {
    if (length <= 1) return 0.5;
    return std::clamp(double(at - start) / (length - 1), 0.0, 1.0);
  };
  return {along(windowX, picture.x, picture.width), along(windowY, picture.y, picture.height)};
}

// A point of the window as a place on the picture, from 0 up to but not including 1 on
// each axis (so that times 320 it is a pixel's column); nothing beyond the picture.
inline std::optional<PicturePosition> placeOnPicture(const PictureRect& picture, int windowX, int windowY) {
  if (windowX < picture.x || windowY < picture.y || windowX >= picture.x + picture.width ||
      windowY >= picture.y + picture.height) {
    return std::nullopt;
  }
  return PicturePosition{double(windowX - picture.x) / picture.width, double(windowY - picture.y) / picture.height};
}

}  // namespace pc
