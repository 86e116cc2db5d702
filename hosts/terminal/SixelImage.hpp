#pragma once
// Mode 13h as a sixel image in its exact colours, with libsixel: the picture has at
// most 256 colours (the DAC's), so each of its colours gets a sixel colour register of
// its own and every pixel is written as its register, with no quantizing and no
// dithering. The registers are given in order of first appearance, so that a still
// screen is sent the same every frame. The picture is scaled sharply (nearest
// neighbour) to the image's pixels first, as its register numbers.

#include <sixel.h>

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/common/PictureLayout.hpp"
#include "hosts/common/PictureScaler.hpp"
#include "hosts/common/ScreenImage.hpp"

namespace pc {

class SixelImage {
 public:
  SixelImage();
  ~SixelImage();
  SixelImage(const SixelImage&) = delete;
  SixelImage& operator=(const SixelImage&) = delete;

  // Appends the sixel image (DCS ... ST) of image scaled to pixels' size to out.
  void encode(const ScreenImage& image, const PictureRect& pixels, std::string& out);

 private:
  // Numbers the image's colours into registers_ (as indices_) and palette_.
  void numberColours(const ScreenImage& image);

  sixel_output_t* output_ = nullptr;
  std::string* writingTo_ = nullptr;
  ScreenImage indices_;                 // the image with each pixel its register's number
  std::vector<uint32_t> registers_;     // the colour of each register
  std::vector<unsigned char> palette_;  // red, green, blue of each register
  PictureScaler scaler_;
  std::vector<uint32_t> scaled_;
  std::vector<unsigned char> pixels_;
};

}  // namespace pc
