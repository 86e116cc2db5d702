#pragma once
// Mode 13h as a kitty graphics image, written here rather than by chafa so that it is
// small and never flickers: the pixels as 24-bit RGB, compressed with zlib (o=z) and
// sent in base64 chunks of 4096 bytes; each frame under the other of two image ids,
// placed over the last one, which is deleted only after the new one is placed. Kitty
// drops an image as soon as its id is sent again, so one id would show black until
// the new upload ends.
//
// When little has changed since the last frame (a moving sprite), only the rectangle
// that changed is sent, as an edit of the image shown (its first frame, in the
// protocol's animation commands), where the terminal makes such edits: over a slow
// link the frame is a few hundred bytes, not the whole picture.

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/common/PictureLayout.hpp"
#include "hosts/common/PictureScaler.hpp"
#include "hosts/common/ScreenImage.hpp"

namespace pc {

class KittyImage {
 public:
  // editsInPlace: the terminal edits an image shown (kitty itself); else every frame is
  // a whole image.
  explicit KittyImage(bool editsInPlace = true) : editsInPlace_(editsInPlace) {}

  // Appends the image, scaled sharply to pixels' size and shown on cells' size (the
  // cursor at its top left cell, where it is left), and the deletion of the image
  // before, to out; or, when little changed, the edit of the image shown (whatever
  // the cursor); nothing when nothing changed.
  void encode(const ScreenImage& image, const PictureRect& pixels, const PictureRect& cells, std::string& out);
  // The next image is the first: none is deleted after it.
  void forget() { shownId_ = 0; }
  // Whether the last encode() placed an image, at the cursor.
  bool placed() const { return placed_; }

 private:
  PictureScaler scaler_;
  // The part of the scaled pixels given, compressed and in base64 chunks, after the
  // first chunk's keys.
  void appendChunks(const PictureRect& part, int stride, const std::string& keys, std::string& out);

  std::vector<uint32_t> scaled_;
  std::vector<uint32_t> shown_;  // the pixels of the image shown, as last sent
  PictureRect shownPixels_{};
  std::vector<unsigned char> rgb_;
  std::vector<unsigned char> compressed_;
  bool editsInPlace_;
  int shownId_ = 0;  // 0: none
  bool placed_ = false;
};

}  // namespace pc
