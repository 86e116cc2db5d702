#include <gtest/gtest.h>
#include <sixel.h>

#include <cstdlib>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "hosts/terminal/SixelImage.hpp"
#include "hosts/terminal/TerminalPictureEncoder.hpp"

namespace {

using pc::PictureRect;
using pc::ScreenImage;

// The DAC's colours of figure and ball (each 6-bit component widened to 8 bits): the
// ball's yellow, the lines' blue, green and red, a grey, black.
const std::vector<pc::Rgb32> dacColours = {0xFFFFFF55, 0xFF0000AA, 0xFF00AA00, 0xFFAA0000,
                                           0xFF555555, 0xFF000000, 0xFF0C1041};

// A DAC colour of 6-bit components, widened as the screen shows it.
pc::Rgb32 dacColour(int red, int green, int blue) {
  return 0xFF000000u | uint32_t(pc::widenDacComponent(uint8_t(red))) << 16 |
         uint32_t(pc::widenDacComponent(uint8_t(green))) << 8 | pc::widenDacComponent(uint8_t(blue));
}

// Stripes of those colours, with single pixels of many other DAC colours scattered over
// them, as ball's background has.
ScreenImage stripes() {
  ScreenImage image;
  image.width = 320;
  image.height = 200;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) image.pixels.push_back(dacColours[size_t((x / 7 + y / 5) % 7)]);
  }
  for (int n = 0; n < 240; ++n) {
    image.pixels[size_t((n * 7919) % 64000)] = dacColour(n % 64, (n * 5) % 64, (n * 11 + 3) % 64);
  }
  return image;
}

struct Decoded {
  int width = 0;
  int height = 0;
  std::vector<pc::Rgb32> pixels;
};

// The image as a terminal reads it (libsixel's own decoder): each pixel's register's
// colour, from the percentages sixel gives them in.
Decoded decode(const std::string& sixel) {
  sixel_allocator_t* allocator = nullptr;
  sixel_allocator_new(&allocator, std::malloc, std::calloc, std::realloc, std::free);
  unsigned char* indices = nullptr;
  unsigned char* palette = nullptr;
  Decoded decoded;
  int colours = 0;
  std::string bytes = sixel;
  sixel_decode_raw(reinterpret_cast<unsigned char*>(bytes.data()), int(bytes.size()), &indices, &decoded.width,
                   &decoded.height, &palette, &colours, allocator);
  for (int i = 0; i < decoded.width * decoded.height; ++i) {
    const unsigned char* rgb = palette + 3 * indices[i];
    decoded.pixels.push_back(0xFF000000u | uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2]);
  }
  std::free(indices);
  std::free(palette);
  sixel_allocator_unref(allocator);
  return decoded;
}

int largestComponentDifference(pc::Rgb32 a, pc::Rgb32 b) {
  int largest = 0;
  for (int shift : {0, 8, 16}) largest = std::max(largest, std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)));
  return largest;
}

TEST(SixelImageTest, EveryPixelKeepsItsOwnColourScaledSharply) {
  pc::SixelImage sixel;
  std::string out;
  const PictureRect pixels{0, 0, 960, 600};  // three times the screen
  ScreenImage image = stripes();
  sixel.encode(image, pixels, out);
  Decoded decoded = decode(out);
  ASSERT_EQ(decoded.width, 960);
  ASSERT_EQ(decoded.height, 600);
  int worst = 0;
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 960; ++x) {
      pc::Rgb32 wanted = image.pixels[size_t(y / 3) * 320 + size_t(x / 3)];
      worst = std::max(worst, largestComponentDifference(decoded.pixels[size_t(y) * 960 + size_t(x)], wanted));
    }
  }
  // Sixel gives a colour in whole percent: as close as that allows, never a mixed colour.
  EXPECT_LE(worst, 2);
  // A register for each colour, no more.
  std::regex definition("#[0-9]+;2;[0-9]+;[0-9]+;[0-9]+");
  auto registers =
      size_t(std::distance(std::sregex_iterator(out.begin(), out.end(), definition), std::sregex_iterator()));
  EXPECT_EQ(registers, std::set<pc::Rgb32>(image.pixels.begin(), image.pixels.end()).size());
}

TEST(SixelImageTest, TheTerminalPictureSendsSixelInThePicturesColours) {
  pc::TerminalPictureEncoder encoder({pc::TerminalProtocol::sixel, pc::SymbolSet::quadrants});
  std::string out;
  ScreenImage image = stripes();
  encoder.encode(image, {8, 0, 64, 24}, {10, 20}, true, out);
  size_t start = out.find("\x1bP");
  ASSERT_NE(start, std::string::npos);
  Decoded decoded = decode(out.substr(start));
  ASSERT_EQ(decoded.width, 640);
  ASSERT_EQ(decoded.height, 480);
  int worst = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      pc::Rgb32 wanted = image.pixels[size_t(y * 200 / 480) * 320 + size_t(x / 2)];
      worst = std::max(worst, largestComponentDifference(decoded.pixels[size_t(y) * 640 + size_t(x)], wanted));
    }
  }
  EXPECT_LE(worst, 2);
}

TEST(SixelImageTest, AStillScreenIsSentTheSameEveryFrame) {
  pc::SixelImage sixel;
  std::string first;
  std::string second;
  sixel.encode(stripes(), {0, 0, 640, 400}, first);
  sixel.encode(stripes(), {0, 0, 640, 400}, second);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first.substr(0, 2), "\x1bP");
  EXPECT_EQ(first.substr(first.size() - 2), "\x1b\\");
}

}  // namespace
