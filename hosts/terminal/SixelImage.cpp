/*
 * Turns a picture of 32-bit colours into sixel text through one libsixel output object kept for
 * the instance's lifetime. Each encode numbers the colours, scales the numbers, narrows them to
 * bytes and passes them with the palette to libsixel, whose callback appends to the caller's
 * string. The working buffers are members refilled on each call, so one instance serves one encode
 * at a time. Without an output object, encode appends nothing.
 */
#include "hosts/terminal/SixelImage.hpp"

#include <algorithm>
#include <array>

namespace pc {

namespace {

// writingTo is the address of the writingTo_ member, not of a string, so one output object can
// write to a different string on each encode.
int appendTo(char* data, int size, void* writingTo) {
  (*static_cast<std::string**>(writingTo))->append(data, size_t(size));
  return 0;
}

}  // namespace

SixelImage::SixelImage() {
  if (sixel_output_new(&output_, appendTo, &writingTo_, nullptr) != SIXEL_OK) output_ = nullptr;
  if (output_ != nullptr) {
    // Seven-bit controls (ESC P ... ESC \), which every terminal and multiplexer passes.
    sixel_output_set_8bit_availability(output_, 0);
    sixel_output_set_palette_type(output_, SIXEL_PALETTETYPE_RGB);
    sixel_output_set_encode_policy(output_, SIXEL_ENCODEPOLICY_FAST);
  }
}

SixelImage::~SixelImage() {
  if (output_ != nullptr) sixel_output_unref(output_);
}

void SixelImage::numberColours(const ScreenImage& image) {
  registers_.clear();
  palette_.clear();
  indices_.width = image.width;
  indices_.height = image.height;
  indices_.pixels.resize(image.pixels.size());
  // The last colours looked up, by a small hash of the colour: a picture of a few
  // hundred colours is numbered in one pass.
  std::array<int, 1024> recent;
  recent.fill(-1);
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    uint32_t colour = image.pixels[i] & 0xFFFFFF;
    // The product's top ten bits pick the slot: colour 0 gets slot 0, colour 1 slot 632. Colours
    // sharing a slot only cost a search, since the register is compared below.
    uint32_t slot = ((colour * 2654435761u) >> 22) & 1023;
    int number = recent[slot];
    if (number < 0 || registers_[size_t(number)] != colour) {
      auto found = std::find(registers_.begin(), registers_.end(), colour);
      if (found == registers_.end()) {
        // More than 256 colours cannot come from the DAC; the rest share the last register.
        if (registers_.size() == 256) {
          found = registers_.end() - 1;
        } else {
          registers_.push_back(colour);
          palette_.insert(palette_.end(),
                          {(unsigned char)(colour >> 16), (unsigned char)(colour >> 8), (unsigned char)colour});
          found = registers_.end() - 1;
        }
      }
      number = int(found - registers_.begin());
      recent[slot] = number;
    }
    indices_.pixels[i] = uint32_t(number);
  }
}

void SixelImage::encode(const ScreenImage& image, const PictureRect& pixels, std::string& out) {
  if (output_ == nullptr || pixels.width <= 0 || pixels.height <= 0 || image.pixels.empty()) return;
  numberColours(image);
  scaled_.resize(size_t(pixels.width) * pixels.height);
  scaler_.scale(indices_, {0, 0, pixels.width, pixels.height}, scaled_.data(), pixels.width * int(sizeof(uint32_t)));
  pixels_.resize(scaled_.size());
  // Numbers stop at 255, so the narrowing loses nothing.
  std::transform(scaled_.begin(), scaled_.end(), pixels_.begin(), [](uint32_t n) { return (unsigned char)n; });
  sixel_dither_t* dither = nullptr;
  if (sixel_dither_new(&dither, int(registers_.size()), nullptr) != SIXEL_OK) return;
  sixel_dither_set_palette(dither, palette_.data());
  sixel_dither_set_pixelformat(dither, SIXEL_PIXELFORMAT_PAL8);
  // Must be set before encoding, as the callback dereferences it; cleared afterwards because the
  // string belongs to the caller.
  writingTo_ = &out;
  sixel_encode(pixels_.data(), pixels.width, pixels.height, 8, dither, output_);
  writingTo_ = nullptr;
  sixel_dither_unref(dither);
}

}  // namespace pc
