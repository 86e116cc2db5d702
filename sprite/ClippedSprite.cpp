#include "sprite/ClippedSprite.hpp"

#include <algorithm>

#include "video/Video.hpp"

namespace {

// The part of a span of `size` pixels from `start` that lies within low..high: the
// pixels hidden before low and the number shown, or none when the span lies wholly
// outside. Worked in int, so positions near the ends of the 16-bit range cannot wrap
// into view.
struct ClipSpan {
  int16_t skip;
  int16_t visible;
  bool shown;
};

ClipSpan clipSpan(int start, int size, int low, int high) {
  int skip = start < low ? low - start : 0;
  int16_t storedSkip = int16_t(std::min(skip, 32767));
  if (skip >= size) return {storedSkip, 0, false};
  int visible = start + size - 1 > high ? high - (start + skip) + 1 : size - skip;
  if (visible < 0) return {storedSkip, 0, false};
  return {storedSkip, int16_t(visible), true};
}

}  // namespace

ClippedSprite::ClippedSprite(int16_t width, int16_t height, uint16_t frameCount, uint16_t saveBackground,
                             uint16_t ownsFrames)
    : Sprite(width, height, frameCount, saveBackground, ownsFrames),
      skipX(0),
      skipY(0),
      visibleWidth(0),
      visibleHeight(0),
      clipLeft(0),
      clipTop(0),
      clipRight(screenWidth - 1),
      clipBottom(screenHeight - 1) {}

void ClippedSprite::setClipRect(int16_t left, int16_t top, int16_t right, int16_t bottom) {
  clipLeft = left < 0 ? 0 : left;
  clipTop = top < 0 ? 0 : top;
  clipRight = right <= 0 || right >= screenWidth ? int16_t(screenWidth - 1) : right;
  clipBottom = bottom <= 0 || bottom >= screenHeight ? int16_t(screenHeight - 1) : bottom;
}

void ClippedSprite::draw() {
  if (drawn) return;
  drawn = 1;
  FarPointer image = imageToShow();
  if (image.isNull()) {
    // Nothing is shown and nothing saved: the erase that follows restores nothing,
    // rather than the rectangle of an earlier draw at the present position.
    skipX = skipY = visibleWidth = visibleHeight = 0;
    return;
  }

  ClipSpan columns = clipSpan(x, width, clipLeft, clipRight);
  skipX = columns.skip;
  visibleWidth = columns.visible;
  if (!columns.shown) return;
  ClipSpan rows = clipSpan(y, height, clipTop, clipBottom);
  skipY = rows.skip;
  visibleHeight = rows.visible;
  if (!rows.shown) return;

  drawPart(image, skipX, skipY, visibleWidth, visibleHeight);
}

void ClippedSprite::erase() {
  if (!drawn) return;
  drawn = 0;
  if (background.isNull() || !buffersMatchSize() || visibleWidth == 0 || visibleHeight == 0) return;

  // The stored rectangle may come from a draw before a resize to a smaller buffer;
  // only the part of it inside the present buffer is restored.
  int16_t columns = int16_t(std::min<int>(visibleWidth, width - skipX));
  int16_t rows = int16_t(std::min<int>(visibleHeight, height - skipY));
  if (columns <= 0 || rows <= 0) return;

  erasePart(skipX, skipY, columns, rows);
}
