#pragma once
// Mode 13h as a kitty graphics image, written here rather than by chafa so that it is
// small and never flickers: the pixels as 24-bit RGB, compressed with zlib (o=z) and
// sent in base64 chunks of 4096 bytes; each frame under the other of two image ids,
// placed over the last one, which is deleted only after the new one is placed. Kitty
// drops an image as soon as its id is sent again, so one id would show black until
// the new upload ends.

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/common/PictureLayout.hpp"
#include "hosts/common/PictureScaler.hpp"
#include "hosts/common/ScreenImage.hpp"

namespace pc {

class KittyImage {
 public:
  // Appends the image, scaled sharply to pixels' size and shown on cells' size (the
  // cursor at its top left cell, where it is left), and the deletion of the image
  // before, to out.
  void encode(const ScreenImage& image, const PictureRect& pixels, const PictureRect& cells, std::string& out);
  // The next image is the first: none is deleted after it.
  void forget() { shownId_ = 0; }

 private:
  PictureScaler scaler_;
  std::vector<uint32_t> scaled_;
  std::vector<unsigned char> rgb_;
  std::vector<unsigned char> compressed_;
  int shownId_ = 0;  // 0: none
};

}  // namespace pc
