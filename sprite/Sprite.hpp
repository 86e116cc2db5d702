#pragma once
// A rectangular bitmap for the 320x200, 256-colour mode: one or more frames of the same
// size, one palette index per pixel, a position on the screen, and optionally a
// background buffer into which draw saves the pixels that the sprite covers and from
// which erase puts them back.
//
// Frame images are either owned (allocated zero-filled, filled by copying, freed by the
// sprite) or borrowed (the sprite keeps the caller's pointer). With `transparent` set,
// image bytes of value 0 leave the screen unchanged.
//
// Nothing is clipped: the first row starts at the 16-bit offset y * 320 + x from
// videoBuffer and each further row 320 bytes on, so a sprite that crosses the right
// edge continues at the left of the next row, one left of column 0 ends at the right of
// the row above, and every access stays inside the 64 KiB video window.
//
// The frame table lives on the near heap, images and background on the far heap.
// Failures are results: `valid` after construction or copying, 1/0 from resize and
// setFrameCount.

#include <cstdint>

#include "platform/FarPointer.hpp"

class Sprite {
 public:
  Sprite(int16_t width, int16_t height, uint16_t frameCount, uint16_t saveBackground, uint16_t ownsFrames);
  // The copy shows the source's images without owning them, and a copy of a drawn
  // sprite counts as drawn at the same place with the same saved background.
  Sprite(const Sprite& source);
  // Releases what the target holds, then copies as the copy constructor does. Neither
  // picture on the screen is touched; assigning a sprite to itself changes nothing.
  Sprite& operator=(const Sprite& source);
  // Frees the frame table, the owned images and the background; does not erase.
  virtual ~Sprite();

  virtual void erase();
  virtual void draw();

  void moveTo(int16_t newX, int16_t newY, uint16_t frame);
  void moveBy(int16_t dx, int16_t dy) { moveTo(int16_t(x + dx), int16_t(y + dy), currentFrame); }
  // Places the sprite without erasing or drawing; for a sprite that is not drawn.
  void setPosition(int16_t newX, int16_t newY) {
    prevX = x;
    x = newX;
    prevY = y;
    y = newY;
  }
  // Clamps the size to 0..320 x 0..200; owned images come back all zero. Leaves the
  // sprite erased. 0 when an image or the background could not be allocated: the size
  // then stays as it was and the sprite draws and erases nothing until a resize
  // succeeds.
  uint16_t resize(int16_t newWidth, int16_t newHeight, uint16_t saveBackground);
  // Grows or shrinks the frame table; leaves the sprite erased. 0 when the new table
  // cannot be allocated. currentFrame is kept: while it lies beyond the table, draw
  // shows nothing.
  uint16_t setFrameCount(uint16_t count);
  // Owned: copies width x height bytes into the frame's image. Borrowed: keeps the
  // pointer. Shown at the next draw.
  void setFrameData(FarPointer image, uint16_t frame);
  void setCurrentFrame(uint16_t frame);
  // Nonzero: image bytes of 0 are skipped; zero: rows are copied whole.
  void setTransparent(uint16_t flag) { transparent = flag; }

  int16_t x;
  int16_t y;
  int16_t prevX;
  int16_t prevY;
  int16_t width;
  int16_t height;
  uint16_t frameCount;
  uint16_t currentFrame;
  FarPointer* frames;
  uint16_t ownsFrames;
  FarPointer background;
  uint16_t drawn;
  uint16_t transparent;
  uint16_t valid;

  // Sprites in existence, clipped ones included.
  static inline uint16_t liveCount = 0;

 protected:
  // The image that draw shows, or null: none while the buffers and the size disagree
  // after a failed resize, or when currentFrame lies beyond the table.
  FarPointer imageToShow() const;
  // False from a failed resize until the next successful one.
  bool buffersMatchSize() const { return buffersMatchSize_; }
  // The screen byte of column x + column, row y + row, in 16-bit offset arithmetic.
  FarPointer screenAt(int16_t column, int16_t row) const;
  // Copies rows runs of columns bytes from source to destination, each run
  // sourceStride bytes on from the last in the source and destinationStride in the
  // destination; transparent skips the source bytes of value 0.
  static void copyRows(FarPointer destination, uint16_t destinationStride, FarPointer source, uint16_t sourceStride,
                       int16_t rows, int16_t columns, bool transparent);
  // The part of image from its column and row, columns by rows: the screen under it saved
  // into the same place of the background buffer (if there is one), then the part shown.
  void drawPart(FarPointer image, int16_t column, int16_t row, int16_t columns, int16_t rows);
  // The same part of the background buffer put back on the screen.
  void erasePart(int16_t column, int16_t row, int16_t columns, int16_t rows);

 private:
  void copyFrom(const Sprite& source);
  void release();
  void freeOwnedImages();

  bool buffersMatchSize_ = true;
};
