#pragma once
// A Sprite that shows only the part of its image inside a clip rectangle on the screen
// and saves and restores only that part of the background.
//
// draw computes the hidden columns and rows (skipX, skipY) and the visible size and
// keeps them, so that the erase that follows restores exactly the rectangle that draw
// saved, even if the clip rectangle changed in between; a draw that has no image to
// show sets them all to 0, so its erase restores nothing. The visible pixel at image
// column c, row r is saved at byte r * width + c of the background buffer. With the
// rectangle inside the screen, every byte written lies inside it: a clipped sprite
// never wraps across the screen as a plain Sprite does.

#include <cstdint>

#include "sprite/Sprite.hpp"

class ClippedSprite : public Sprite {
 public:
  ClippedSprite(int16_t width, int16_t height, uint16_t frameCount, uint16_t saveBackground, uint16_t ownsFrames);
  // Copied as a Sprite is, with the clip rectangle and the rectangle of the last draw.
  ClippedSprite(const ClippedSprite& source) = default;
  ClippedSprite& operator=(const ClippedSprite& source) = default;
  ~ClippedSprite() override = default;

  void erase() override;
  void draw() override;

  // A left or top below 0 becomes 0; a right outside 1..319 becomes 319, a bottom
  // outside 1..199 becomes 199. Takes effect at the next draw.
  void setClipRect(int16_t left, int16_t top, int16_t right, int16_t bottom);

  int16_t skipX;
  int16_t skipY;
  int16_t visibleWidth;
  int16_t visibleHeight;
  int16_t clipLeft;
  int16_t clipTop;
  int16_t clipRight;
  int16_t clipBottom;
};
