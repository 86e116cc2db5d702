/*
 * Shows a movable image and puts back what was under it. Drawing saves the covered screen bytes in
 * the background buffer and then copies the current frame over them; erasing copies the buffer
 * back, so overlapping sprites have to be erased in the reverse order of drawing. The drawn flag
 * pairs the two steps, and moving, resizing or changing frames erases first, while the old
 * position and size still hold. buffersMatchSize_ tells whether the buffers fit width and height;
 * while it is false, no pixels are copied.
 */
#include "sprite/Sprite.hpp"

#include "platform/Memory.hpp"
#include "video/Video.hpp"

namespace {

int16_t clamp(int16_t value, int16_t highest) {
  if (value < 0) return 0;
  return value > highest ? highest : value;
}

// Sizes clamped by resize cannot overflow: 320 * 200 = 64000 fits 16 bits.
uint16_t areaBytes(int16_t width, int16_t height) { return uint16_t(uint16_t(width) * uint16_t(height)); }

}  // namespace

Sprite::Sprite(int16_t width, int16_t height, uint16_t frameCount, uint16_t saveBackground, uint16_t ownsFrames)
    : x(0),
      y(0),
      prevX(0),
      prevY(0),
      width(0),
      height(0),
      frameCount(0),
      currentFrame(0),
      frames(nullptr),
      ownsFrames(ownsFrames),
      background(),
      drawn(0),
      transparent(1),
      valid(0) {
  // Width and height are still 0 here, so this makes only the table; resize then allocates the
  // images at their size.
  uint16_t tableMade = setFrameCount(frameCount);
  uint16_t sized = resize(width, height, saveBackground);
  valid = tableMade && sized ? 1 : 0;
  ++liveCount;
}

Sprite::Sprite(const Sprite& source) {
  copyFrom(source);
  ++liveCount;
}

Sprite& Sprite::operator=(const Sprite& source) {
  // Without this test, release would free the table that copyFrom is about to read.
  if (this == &source) return *this;
  release();
  copyFrom(source);
  return *this;
}

Sprite::~Sprite() {
  release();
  --liveCount;
}

void Sprite::copyFrom(const Sprite& source) {
  x = source.x;
  y = source.y;
  prevX = source.prevX;
  prevY = source.prevY;
  width = source.width;
  height = source.height;
  frameCount = 0;
  currentFrame = 0;
  frames = nullptr;
  // The copy gets its own table but borrows the images, so images owned by the source must outlive
  // their use here.
  ownsFrames = 0;
  background = {};
  // Keeps the erase inside setFrameCount and resize idle while the copy is half built.
  drawn = 0;
  transparent = source.transparent;
  buffersMatchSize_ = true;

  uint16_t ok = setFrameCount(source.frameCount);
  if (ok) {
    for (uint16_t i = 0; i < frameCount; ++i) frames[i] = source.frames[i];
    currentFrame = source.currentFrame;
  }
  if (!source.background.isNull()) {
    if (resize(width, height, 1)) {
      // A source left mismatched by a failed resize has a buffer of another size:
      // nothing of it is copied, and the copy is as unusable as its images.
      if (source.buffersMatchSize_) {
        farMemoryCopy(background, source.background, areaBytes(width, height));
        // Taken over only together with the saved pixels, because erase restores from them.
        drawn = source.drawn;
      }
    } else {
      ok = 0;
    }
  }
  buffersMatchSize_ = source.buffersMatchSize_;
  valid = ok;
}

void Sprite::release() {
  // Has to come before the table is freed, since it walks the table.
  freeOwnedImages();
  nearFree(frames);
  frames = nullptr;
  frameCount = 0;
  farFree(background);
  background = {};
}

// Borrowed images are only forgotten. The table itself stays, with null entries.
void Sprite::freeOwnedImages() {
  for (uint16_t i = 0; i < frameCount; ++i) {
    if (ownsFrames) farFree(frames[i]);
    frames[i] = {};
  }
}

void Sprite::moveTo(int16_t newX, int16_t newY, uint16_t frame) {
  uint16_t wasDrawn = drawn;
  prevX = x;
  prevY = y;
  // Must run before x and y change, because the screen rectangle is found from them. It clears
  // drawn, hence the copy in wasDrawn; a hidden sprite moves without appearing.
  erase();
  x = newX;
  y = newY;
  if (frame < frameCount) currentFrame = frame;
  if (wasDrawn) draw();
}

void Sprite::setCurrentFrame(uint16_t frame) {
  uint16_t wasDrawn = drawn;
  erase();
  if (frame < frameCount) currentFrame = frame;
  if (wasDrawn) draw();
}

// A borrowed image is kept as a pointer and must stay alive; for an owned one, width * height
// bytes are copied into the sprite's buffer.
void Sprite::setFrameData(FarPointer image, uint16_t frame) {
  if (frame >= frameCount) return;
  if (!ownsFrames) {
    frames[frame] = image;
    return;
  }
  // An image allocated by a failed resize may be smaller than width x height.
  if (frames[frame].isNull() || !buffersMatchSize_) return;
  farMemoryCopy(frames[frame], image, areaBytes(width, height));
}

// Owned images and the background are allocated afresh, so their pixels are lost and the frames
// have to be set again. On failure width and height keep their old values while some buffers may
// have the new size; buffersMatchSize_ then blocks their use until a later resize succeeds.
uint16_t Sprite::resize(int16_t newWidth, int16_t newHeight, uint16_t saveBackground) {
  uint16_t result = 1;
  erase();
  newWidth = clamp(newWidth, screenWidth);
  newHeight = clamp(newHeight, screenHeight);

  // A side of 0 counts as success: it drops all the images, borrowed ones too, and nothing is
  // drawn.
  if (newWidth == 0 || newHeight == 0) {
    freeOwnedImages();
    farFree(background);
    background = {};
  } else {
    uint16_t bytes = areaBytes(newWidth, newHeight);
    if (ownsFrames) {
      for (uint16_t i = 0; i < frameCount; ++i) {
        farFree(frames[i]);
        frames[i] = farAllocateZeroed(bytes, 1);
        if (frames[i].isNull()) result = 0;
      }
    }
    farFree(background);
    background = {};
    if (saveBackground) {
      background = farAllocateZeroed(bytes, 1);
      if (background.isNull()) result = 0;
    }
  }

  buffersMatchSize_ = result == 1;
  if (result) {
    width = newWidth;
    height = newHeight;
  }
  return result;
}

uint16_t Sprite::setFrameCount(uint16_t count) {
  erase();
  if (count == frameCount) return 1;
  if (count == 0) {
    freeOwnedImages();
    nearFree(frames);
    frames = nullptr;
    frameCount = 0;
    return 1;
  }

  // The old table is freed only after the new one is filled, so a failure here leaves the frames
  // untouched.
  FarPointer* table = nearAllocateFarPointers(count);
  if (table == nullptr) return 0;
  if (count > frameCount) {
    for (uint16_t i = 0; i < frameCount; ++i) table[i] = frames[i];
    if (width != 0 && height != 0 && ownsFrames) {
      for (uint16_t i = frameCount; i < count; ++i) table[i] = farAllocateZeroed(areaBytes(width, height), 1);
    }
  } else {
    for (uint16_t i = 0; i < count; ++i) table[i] = frames[i];
    if (ownsFrames) {
      for (uint16_t i = count; i < frameCount; ++i) farFree(frames[i]);
    }
  }
  nearFree(frames);
  frames = table;
  frameCount = count;
  return 1;
}

FarPointer Sprite::imageToShow() const {
  // After setFrameCount has shrunk the table, currentFrame can lie beyond its end; the null
  // pointer tells draw to show nothing.
  if (frames == nullptr || currentFrame >= frameCount || !buffersMatchSize_) return {};
  return frames[currentFrame];
}

FarPointer Sprite::screenAt(int16_t column, int16_t row) const {
  // top * 320 as two shifts and an addition, cheaper than a multiply on a 16-bit processor.
  static_assert(screenWidth == (1 << 8) + (1 << 6));
  int16_t top = int16_t(y + row);
  // For top 10, x 20 and column 0 this is 2560 + 640 + 20 = 3220. The offset is cut to 16 bits and
  // not clipped.
  return videoBuffer + uint16_t((top << 8) + (top << 6) + x + column);
}

// The strides are the full row lengths of the two buffers, so a part of a sprite can pass between
// the screen and a narrower buffer.
void Sprite::copyRows(FarPointer destination, uint16_t destinationStride, FarPointer source, uint16_t sourceStride,
                      int16_t rows, int16_t columns, bool transparent) {
  for (int16_t row = 0; row < rows; ++row) {
    if (transparent) {
      for (int16_t column = 0; column < columns; ++column) {
        uint8_t pixel = source[uint16_t(column)];
        // Colour 0 is see-through: the destination keeps its byte.
        if (pixel != 0) destination[uint16_t(column)] = pixel;
      }
    } else {
      farMemoryCopy(destination, source, uint16_t(columns));
    }
    destination += destinationStride;
    source += sourceStride;
  }
}

void Sprite::drawPart(FarPointer image, int16_t column, int16_t row, int16_t columns, int16_t rows) {
  FarPointer screen = screenAt(column, row);
  // Image and background share one layout, so one offset serves both: row 2, column 3 at width 16
  // is byte 35.
  uint16_t firstByte = uint16_t(row * width + column);
  // Saved before the image covers it, or the sprite itself would become the background.
  if (!background.isNull())
    copyRows(background + firstByte, uint16_t(width), screen, screenWidth, rows, columns, false);
  copyRows(screen, screenWidth, image + firstByte, uint16_t(width), rows, columns, transparent != 0);
}

void Sprite::erasePart(int16_t column, int16_t row, int16_t columns, int16_t rows) {
  uint16_t firstByte = uint16_t(row * width + column);
  // Copied without transparency, since a 0 in the background is a real pixel to restore.
  copyRows(screenAt(column, row), screenWidth, background + firstByte, uint16_t(width), rows, columns, false);
}

void Sprite::erase() {
  if (!drawn) return;
  // Without a background buffer only the flag falls and the image stays on the screen.
  if (!background.isNull() && buffersMatchSize_) erasePart(0, 0, width, height);
  drawn = 0;
}

void Sprite::draw() {
  // A second draw would save the sprite's own pixels as background.
  if (drawn) return;
  drawn = 1;
  FarPointer image = imageToShow();
  if (image.isNull()) return;
  drawPart(image, 0, 0, width, height);
}
