#pragma once
// Where the machine's picture stands in a window: the largest rectangle of the PC
// monitor's 4:3 shape that fits, centred, with black bars on the other sides. A mode
// 13h pixel is then 1.2 times as tall as it is wide, as on the monitor.
//
// Or, scaled by whole numbers (PCSIM_SCALE=integer), each of the picture's pixels the
// same whole number of window pixels across and the same down, so that no column or row
// is wider than another: the largest such picture that fits, centred on black. Down, the
// nearer of the two whole numbers around the monitor's shape (1.2 times across for mode
// 13h, 2.4 for the 640x200 text picture), or the other where the nearer does not fit; a
// window too small for even one window pixel a picture pixel across gets the 4:3 fit.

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

enum class PictureScale { fit, integer };

// The largest whole multiples (across, down) of a source of sourceWidth x sourceHeight
// that fit the window as the comment above says; {0, 0} where none does.
struct WholeFactors {
  int across = 0;
  int down = 0;
  friend bool operator==(const WholeFactors&, const WholeFactors&) = default;
};

inline WholeFactors wholeFactorsIn(int windowWidth, int windowHeight, int sourceWidth, int sourceHeight) {
  if (sourceWidth <= 0 || sourceHeight <= 0) return {};
  for (int across = windowWidth / sourceWidth; across >= 1; --across) {
    // Down for 4:3: across * 3 * width / (4 * height), in 4 * height parts.
    int64_t exactParts = int64_t(across) * 3 * sourceWidth;
    int64_t unit = int64_t(4) * sourceHeight;
    int below = int(exactParts / unit);
    int above = exactParts % unit == 0 ? below : below + 1;
    bool belowNearer = exactParts - below * unit <= above * unit - exactParts;
    for (int down : {belowNearer ? below : above, belowNearer ? above : below}) {
      if (down >= 1 && int64_t(down) * sourceHeight <= windowHeight) return {across, down};
    }
  }
  return {};
}

inline PictureRect pictureRectFor(PictureScale scale, int windowWidth, int windowHeight, int sourceWidth,
                                  int sourceHeight) {
  if (scale == PictureScale::integer) {
    WholeFactors factors = wholeFactorsIn(windowWidth, windowHeight, sourceWidth, sourceHeight);
    if (factors.across > 0) {
      int width = factors.across * sourceWidth;
      int height = factors.down * sourceHeight;
      return {(windowWidth - width) / 2, (windowHeight - height) / 2, width, height};
    }
  }
  return pictureRectIn(windowWidth, windowHeight);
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
