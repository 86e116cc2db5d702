/*
 * Checks the escape sequences that pc::KittyImage writes by taking them apart again. noise() makes
 * a picture, uploadIn() splits the encoder's output into control keys, payload and remainder, and
 * fromBase64() with zlib's uncompress turns the payload back into RGB to compare with the source.
 * The encoder remembers the image it showed last, so the later tests call encode() several times
 * on one object, and the order of those calls decides what is sent.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <regex>
#include <string>
#include <vector>

#include "hosts/terminal/KittyImage.hpp"

namespace {

using pc::PictureRect;
using pc::ScreenImage;

// Random colours hardly compress, so a whole picture needs several chunks. The same seed gives the
// same picture in each run, and another seed changes nearly all of it.
ScreenImage noise(uint32_t seed = 12345) {
  ScreenImage image;
  image.width = 320;
  image.height = 200;
  uint32_t state = seed;
  for (int i = 0; i < 64000; ++i) {
    state = state * 1103515245 + 12345;
    // The lowest eight bits of such a generator repeat after few steps, so the colour is taken
    // from the bits above them.
    image.pixels.push_back(0xFF000000u | (state >> 8 & 0xFFFFFF));
  }
  return image;
}

struct Upload {
  std::string control;  // of the first chunk
  std::string data;     // every chunk's payload, joined
  size_t chunks = 0;
  size_t longestChunk = 0;
  std::string after;  // what follows the last chunk
};

// Reads chunks from the start of the output until one with m=0, a command without payload, or
// other text. What was not consumed lands in "after", which is how the tests see the delete or
// display command behind an upload.
Upload uploadIn(const std::string& out) {
  Upload upload;
  size_t at = 0;
  while (at < out.size() && out.compare(at, 3, "\x1b_G") == 0) {
    size_t end = out.find("\x1b\\", at);
    std::string body = out.substr(at + 3, end - at - 3);
    size_t semicolon = body.find(';');
    if (semicolon == std::string::npos) break;  // a command with no payload
    std::string keys = body.substr(0, semicolon);
    if (upload.chunks == 0) upload.control = keys;
    upload.data += body.substr(semicolon + 1);
    upload.longestChunk = std::max(upload.longestChunk, body.size() - semicolon - 1);
    ++upload.chunks;
    at = end + 2;
    if (keys.find("m=0") != std::string::npos) break;
  }
  upload.after = out.substr(at);
  return upload;
}

// Each character adds six bits, and a byte is taken once eight are there: "TW" is 19 and 22,
// twelve bits, giving the byte 77 with four bits left. The padding "=" has no value and is
// skipped.
std::vector<unsigned char> fromBase64(const std::string& text) {
  std::vector<unsigned char> bytes;
  uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    int value = c >= 'A' && c <= 'Z'   ? c - 'A'
                : c >= 'a' && c <= 'z' ? c - 'a' + 26
                : c >= '0' && c <= '9' ? c - '0' + 52
                : c == '+'             ? 62
                : c == '/'             ? 63
                                       : -1;
    if (value < 0) continue;
    bits = bits << 6 | uint32_t(value);
    count += 6;
    if (count >= 8) {
      count -= 8;
      bytes.push_back((unsigned char)(bits >> count));
    }
  }
  return bytes;
}

TEST(KittyImageTest, PixelsArriveExactAndCompressedInChunks) {
  pc::KittyImage kitty;
  std::string out;
  ScreenImage image = noise();
  kitty.encode(image, {0, 0, 640, 400}, {0, 0, 67, 25}, out);
  Upload upload = uploadIn(out);
  EXPECT_EQ(upload.control, "a=T,q=2,i=1,f=24,o=z,s=640,v=400,c=67,r=25,C=1,m=1");
  EXPECT_LE(upload.longestChunk, 4096u);
  EXPECT_GT(upload.chunks, 1u);
  EXPECT_EQ(upload.after, "");  // the first image: none to delete
  std::vector<unsigned char> packed = fromBase64(upload.data);
  std::vector<unsigned char> rgb(640 * 400 * 3);
  // uncompress takes the buffer's size in this variable and leaves the number of bytes written, so
  // the check below proves a full image.
  uLongf length = uLongf(rgb.size());
  ASSERT_EQ(uncompress(rgb.data(), &length, packed.data(), uLong(packed.size())), Z_OK);
  ASSERT_EQ(length, rgb.size());
  // Both steps are odd, so the samples fall on even and odd positions, that is on both halves of a
  // doubled pixel.
  for (int y = 0; y < 400; y += 7) {
    for (int x = 0; x < 640; x += 3) {
      uint32_t wanted = image.pixels[size_t(y / 2) * 320 + size_t(x / 2)];
      const unsigned char* got = &rgb[(size_t(y) * 640 + size_t(x)) * 3];
      ASSERT_EQ(uint32_t(got[0]) << 16 | uint32_t(got[1]) << 8 | got[2], wanted & 0xFFFFFF) << x << "," << y;
    }
  }
}

TEST(KittyImageTest, IdsAlternateAndTheOldImageGoesOnceTheNewIsPlaced) {
  pc::KittyImage kitty;
  std::vector<std::string> controls;
  std::vector<std::string> afters;
  for (int frame = 0; frame < 4; ++frame) {
    // After forget() the ids begin at 1 again and no delete follows, as no earlier image is known.
    if (frame == 3) kitty.forget();  // after a clearing that deleted them all
    std::string out;
    kitty.encode(noise(uint32_t(frame)), {0, 0, 320, 200}, {0, 0, 40, 15}, out);
    Upload upload = uploadIn(out);
    controls.push_back(upload.control.substr(0, upload.control.find(",f=")));
    afters.push_back(upload.after);
  }
  EXPECT_EQ(controls, (std::vector<std::string>{"a=T,q=2,i=1", "a=T,q=2,i=2", "a=T,q=2,i=1", "a=T,q=2,i=1"}));
  EXPECT_EQ(afters, (std::vector<std::string>{"", "\x1b_Ga=d,d=I,q=2,i=1\x1b\\", "\x1b_Ga=d,d=I,q=2,i=2\x1b\\", ""}));
}

// A small change (a sprite moved) sends only the rectangle that changed, in the scaled
// pixels, as an edit of the image shown; a large one a whole image; none nothing.
TEST(KittyImageTest, OnlyTheRectangleThatChangedIsSentWhenItIsSmall) {
  pc::KittyImage kitty;
  ScreenImage image = noise();
  std::string out;
  kitty.encode(image, {0, 0, 640, 400}, {0, 0, 67, 25}, out);
  EXPECT_TRUE(kitty.placed());
  // This block of 10 by 10 at (100, 50) is doubled on the way out, hence x=200, y=100, s=20 and
  // v=20 below.
  for (int y = 50; y < 60; ++y) {
    for (int x = 100; x < 110; ++x) image.pixels[size_t(y) * 320 + x] = 0xFFFFFF55;
  }
  out.clear();
  kitty.encode(image, {0, 0, 640, 400}, {0, 0, 67, 25}, out);
  // placed() speaks of the latest encode() call: true after a whole image, false after an edit of
  // the one shown.
  EXPECT_FALSE(kitty.placed());
  Upload upload = uploadIn(out);
  EXPECT_EQ(upload.control, "a=f,r=1,X=1,q=2,i=1,f=24,o=z,x=200,y=100,s=20,v=20,m=0");
  EXPECT_EQ(upload.after, "\x1b_Ga=a,c=1,q=2,i=1\x1b\\");
  EXPECT_LT(out.size(), 200u);
  std::vector<unsigned char> packed = fromBase64(upload.data);
  std::vector<unsigned char> rgb(20 * 20 * 3);
  uLongf length = uLongf(rgb.size());
  ASSERT_EQ(uncompress(rgb.data(), &length, packed.data(), uLong(packed.size())), Z_OK);
  ASSERT_EQ(length, rgb.size());
  std::vector<unsigned char> yellow;
  for (int i = 0; i < 20 * 20; ++i) yellow.insert(yellow.end(), {0xFF, 0xFF, 0x55});
  EXPECT_EQ(rgb, yellow);

  out.clear();
  kitty.encode(image, {0, 0, 640, 400}, {0, 0, 67, 25}, out);
  EXPECT_EQ(out, "") << "nothing changed";

  out.clear();
  kitty.encode(noise(7), {0, 0, 640, 400}, {0, 0, 67, 25}, out);
  EXPECT_TRUE(kitty.placed());
  // The edit kept id 1, so the next whole image takes id 2.
  EXPECT_EQ(uploadIn(out).control.substr(0, 11), "a=T,q=2,i=2") << "all changed: a whole image";
}

}  // namespace
