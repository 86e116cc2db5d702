/*
 * Encodes a picture as kitty graphics escape sequences, sending as little as it can. encode scales
 * the image into scaled_, compares it with shown_, the pixels last sent, and then sends nothing,
 * an edit of the changed rectangle or a whole new image. Both kinds of sending go through
 * appendChunks, which packs the pixels as RGB, compresses them and splits the base64 text into
 * chunks. After sending, the two buffers are swapped, so the next comparison is with the new
 * picture.
 */
#include "hosts/terminal/KittyImage.hpp"

#include <zlib.h>

#include <algorithm>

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
  if (i < length) {
    // One or two bytes are left over. The missing ones count as zero bits and "=" fills the group
    // to four characters: the single byte 0x4D gives "TQ==".
    uint32_t bits = uint32_t(data[i]) << 16 | (i + 1 < length ? uint32_t(data[i + 1]) << 8 : 0);
    out += digits[bits >> 18];
    out += digits[(bits >> 12) & 63];
    out += i + 1 < length ? digits[(bits >> 6) & 63] : '=';
    out += '=';
  }
}

}  // namespace

void KittyImage::appendChunks(const PictureRect& part, int stride, const std::string& keys, std::string& out) {
  size_t count = size_t(part.width) * part.height;
  rgb_.resize(count * 3);
  unsigned char* rgb = rgb_.data();
  for (int y = part.y; y < part.y + part.height; ++y) {
    // stride counts pixels, not bytes, and is the width of the whole scaled picture even when part
    // is narrower.
    const uint32_t* row = &scaled_[size_t(y) * stride + part.x];
    for (int x = 0; x < part.width; ++x) {
      *rgb++ = (unsigned char)(row[x] >> 16);
      *rgb++ = (unsigned char)(row[x] >> 8);
      *rgb++ = (unsigned char)row[x];
    }
  }
  uLongf packedLength = compressBound(uLong(rgb_.size()));
  compressed_.resize(packedLength);
  // packedLength goes in as the room available and comes back as the bytes used, so only that much
  // of compressed_ is encoded. On failure nothing is appended.
  if (compress2(compressed_.data(), &packedLength, rgb_.data(), uLong(rgb_.size()), compressionLevel) != Z_OK) return;
  std::string data;
  data.reserve((packedLength + 2) / 3 * 4);
  appendBase64(compressed_.data(), packedLength, data);
  // Only the first chunk carries the keys; m=1 says more follow and m=0 ends the image. 10000
  // characters go out as 4096, 4096 and 1808. The at == 0 test makes sure of one closing chunk
  // even for empty data.
  for (size_t at = 0; at < data.size() || at == 0; at += chunkBytes) {
    bool last = at + chunkBytes >= data.size();
    out += "\x1b_G";
    if (at == 0) out += keys;
    out += last ? "m=0;" : "m=1;";
    out.append(data, at, chunkBytes);
    out += "\x1b\\";
  }
}

void KittyImage::encode(const ScreenImage& image, const PictureRect& pixels, const PictureRect& cells,
                        std::string& out) {
  // Stays false on the early returns and for an edit, as only a whole image is placed at the
  // cursor.
  placed_ = false;
  if (pixels.width <= 0 || pixels.height <= 0 || image.pixels.empty()) return;
  size_t count = size_t(pixels.width) * pixels.height;
  scaled_.resize(count);
  scaler_.scale(image, {0, 0, pixels.width, pixels.height}, scaled_.data(), pixels.width * int(sizeof(uint32_t)));
  // Pixels can be compared only with an image of the same rectangle that is still shown; after
  // forget() the id is 0 and a whole image follows.
  if (shownId_ != 0 && shownPixels_ == pixels && shown_.size() == count) {
    // The rectangle that changed since the image shown was sent.
    int left = pixels.width;
    // left and right start beyond the opposite edges, so the first differing row sets both.
    // Changes at column 10 of row 3 and column 20 of row 5 give x 10, y 3, width 11, height 3.
    int right = -1;
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < pixels.height; ++y) {
      const uint32_t* now = &scaled_[size_t(y) * pixels.width];
      const uint32_t* before = &shown_[size_t(y) * pixels.width];
      if (std::equal(now, now + pixels.width, before)) continue;
      if (top < 0) top = y;
      bottom = y;
      // Neither scan needs a bounds check, because the row is known to differ somewhere and the
      // scan stops there.
      int x = 0;
      while (now[x] == before[x]) ++x;
      left = std::min(left, x);
      x = pixels.width - 1;
      while (now[x] == before[x]) --x;
      right = std::max(right, x);
    }
    if (top < 0) return;  // nothing changed
    PictureRect changed{left, top, right - left + 1, bottom - top + 1};
    // An edit is sent only if it covers at most half the picture: of 64000 pixels, up to 32000.
    // The product is taken in 64 bits so that doubling cannot overflow.
    if (editsInPlace_ && int64_t(changed.width) * changed.height * 2 <= int64_t(count)) {
      // Written over the first frame of the image shown (X=1: replacing its pixels),
      // which is made the current one again so that kitty shows it.
      std::string keys = "a=f,r=1,X=1,q=2,i=" + std::to_string(shownId_) + ",f=24,o=z,x=" + std::to_string(changed.x) +
                         ",y=" + std::to_string(changed.y) + ",s=" + std::to_string(changed.width) +
                         ",v=" + std::to_string(changed.height) + ",";
      appendChunks(changed, pixels.width, keys, out);
      out += "\x1b_Ga=a,c=1,q=2,i=" + std::to_string(shownId_) + "\x1b\\";
      // scaled_ holds the whole new picture, not just the rectangle, so it can become shown_ as it
      // is; the old buffer is reused for the next frame.
      std::swap(shown_, scaled_);
      return;
    }
  }
  // The ids alternate: 1 for the first image, then 2, then 1 again.
  int id = shownId_ == 1 ? 2 : 1;
  // Transmitted and placed at the cursor (which stays: C=1), no answer asked (q=2).
  std::string keys = "a=T,q=2,i=" + std::to_string(id) + ",f=24,o=z,s=" + std::to_string(pixels.width) +
                     ",v=" + std::to_string(pixels.height) + ",c=" + std::to_string(cells.width) +
                     ",r=" + std::to_string(cells.height) + ",C=1,";
  appendChunks({0, 0, pixels.width, pixels.height}, pixels.width, keys, out);
  if (shownId_ != 0) out += "\x1b_Ga=d,d=I,q=2,i=" + std::to_string(shownId_) + "\x1b\\";
  shownId_ = id;
  shownPixels_ = pixels;
  placed_ = true;
  std::swap(shown_, scaled_);
}

}  // namespace pc
