/*
 * Scales a screen, packs it as zlib-compressed RGB in base64, and appends the escape sequences
 * that make a terminal with the kitty graphics protocol show it. encode runs these steps in turn
 * over buffers kept as members. shownId_ carries the image on display from call to call, and
 * changes only after the whole picture has been appended.
 */
#include "hosts/terminal/KittyImage.hpp"

#include <zlib.h>

namespace pc {

namespace {

constexpr size_t chunkBytes = 4096;  // of base64, the protocol's most a chunk
// Speed over size: the frames are mostly runs of one colour, which the fastest level
// packs nearly as well.
constexpr int compressionLevel = 1;

void appendBase64(const unsigned char* data, size_t length, std::string& out) {
  static constexpr char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  size_t i = 0;
  for (; i + 2 < length; i += 3) {
    uint32_t bits = uint32_t(data[i]) << 16 | uint32_t(data[i + 1]) << 8 | data[i + 2];
    out += digits[bits >> 18];
    out += digits[(bits >> 12) & 63];
    out += digits[(bits >> 6) & 63];
    out += digits[bits & 63];
  }
  // The last one or two bytes are padded to four digits: the byte 0x4D alone gives TQ==.
  if (i < length) {
    uint32_t bits = uint32_t(data[i]) << 16 | (i + 1 < length ? uint32_t(data[i + 1]) << 8 : 0);
    out += digits[bits >> 18];
    out += digits[(bits >> 12) & 63];
    out += i + 1 < length ? digits[(bits >> 6) & 63] : '=';
    out += '=';
  }
}

}  // namespace

void KittyImage::encode(const ScreenImage& image, const PictureRect& pixels, const PictureRect& cells,
                        std::string& out) {
  if (pixels.width <= 0 || pixels.height <= 0 || image.pixels.empty()) return;
  size_t count = size_t(pixels.width) * pixels.height;
  scaled_.resize(count);
  scaler_.scale(image, {0, 0, pixels.width, pixels.height}, scaled_.data(), pixels.width * int(sizeof(uint32_t)));
  rgb_.resize(count * 3);
  for (size_t i = 0; i < count; ++i) {
    rgb_[3 * i] = (unsigned char)(scaled_[i] >> 16);
    rgb_[3 * i + 1] = (unsigned char)(scaled_[i] >> 8);
    rgb_[3 * i + 2] = (unsigned char)scaled_[i];
  }
  uLongf packedLength = compressBound(uLong(rgb_.size()));
  compressed_.resize(packedLength);
  // packedLength goes in as the room and comes out as the real size, while compressed_ stays at
  // the larger bound. On failure out and shownId_ are left as they were.
  if (compress2(compressed_.data(), &packedLength, rgb_.data(), uLong(rgb_.size()), compressionLevel) != Z_OK) return;
  std::string data;
  data.reserve((packedLength + 2) / 3 * 4);
  appendBase64(compressed_.data(), packedLength, data);

  // The two ids take turns, so the old image can stay up until the new one is placed, and is
  // deleted last.
  int id = shownId_ == 1 ? 2 : 1;
  // Transmitted and placed at the cursor (which stays: C=1), no answer asked (q=2).
  std::string control = "a=T,q=2,i=" + std::to_string(id) + ",f=24,o=z,s=" + std::to_string(pixels.width) +
                        ",v=" + std::to_string(pixels.height) + ",c=" + std::to_string(cells.width) +
                        ",r=" + std::to_string(cells.height) + ",C=1,";
  // 10000 characters go out as 4096, 4096 and 1808, with m=1, m=1 and m=0; the control keys go
  // with the first chunk alone.
  for (size_t at = 0; at < data.size() || at == 0; at += chunkBytes) {
    bool last = at + chunkBytes >= data.size();
    out += "\x1b_G";
    if (at == 0) out += control;
    out += last ? "m=0;" : "m=1;";
    out.append(data, at, chunkBytes);
    out += "\x1b\\";
  }
  if (shownId_ != 0) out += "\x1b_Ga=d,d=I,q=2,i=" + std::to_string(shownId_) + "\x1b\\";
  shownId_ = id;
}

}  // namespace pc
