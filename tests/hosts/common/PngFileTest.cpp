// PNG files read back pixel for pixel: a picture of at most 256 colours (every screen
// of the machine) as palette indices, one of more as RGB.

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "hosts/common/AtomicFile.hpp"
#include "hosts/common/PngFile.hpp"

namespace {

namespace fs = std::filesystem;
using pc::ScreenImage;

// An image of width x height whose pixel i has colour colourOf(i).
template <typename ColourOf>
ScreenImage imageOf(int width, int height, ColourOf colourOf) {
  ScreenImage image;
  image.width = width;
  image.height = height;
  // Forcing the top byte to 0xFF matters for the comparison of whole pixels later: a file without
  // transparency reads back with full alpha. It also swallows any carry of a colour past 24 bits,
  // as in 255 * 0x010203 = 0x010100FD, which becomes 0xFF0100FD.
  for (int i = 0; i < width * height; ++i) image.pixels.push_back(0xFF000000u | colourOf(i));
  return image;
}

// The flag tells how the file stores its pixels, which the image no longer shows once libpng has
// converted it.
struct ReadBack {
  ScreenImage image;
  bool palette = false;
};

ReadBack readPng(const fs::path& path) {
  png_image png;
  // The simplified libpng interface needs a cleared structure with its version set before the
  // first call.
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  ReadBack read;
  if (!png_image_begin_read_from_file(&png, path.c_str())) {
    ADD_FAILURE() << path << ": " << png.message;
    return read;
  }
  // Taken before the next assignment, which replaces the file's own format with the one wanted in
  // memory.
  read.palette = (png.format & PNG_FORMAT_FLAG_COLORMAP) != 0;
  png.format = PNG_FORMAT_BGRA;
  read.image.width = int(png.width);
  read.image.height = int(png.height);
  read.image.pixels.resize(size_t(png.width) * png.height);
  if (!png_image_finish_read(&png, nullptr, read.image.pixels.data(), 0, nullptr)) {
    ADD_FAILURE() << path << ": " << png.message;
  }
  return read;
}

// The cases stand on both sides of the limit, 256 and 257 colours. The odd multipliers keep the
// products distinct even in their low 24 bits, so the number of colours is the modulus.
TEST(PngFileTest, EveryPixelReadsBackInAPaletteFileUpTo256ColoursAndInRgbBeyond) {
  struct Case {
    const char* name;
    ScreenImage image;
    bool palette;
  } cases[] = {
      {"one colour", imageOf(320, 200, [](int) { return 0x000000u; }), true},
      {"256 colours", imageOf(320, 200, [](int i) { return uint32_t(i % 256) * 0x010203u; }), true},
      {"257 colours", imageOf(320, 200, [](int i) { return uint32_t(i % 257) * 0x0A0B0Du; }), false},
      {"every pixel its own", imageOf(640, 200, [](int i) { return uint32_t(i) * 2654435761u >> 8; }), false},
      {"one pixel", imageOf(1, 1, [](int) { return 0xA8A8A8u; }), true},
  };
  std::string pattern = (fs::temp_directory_path() / "png-file-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
  const fs::path folder = pattern;
  for (const Case& c : cases) {
    {
      // The file object lives only in this block, so it is gone before the picture is read back.
      // Each case commits to the same name, replacing the picture before it.
      pc::AtomicFile file(folder, "picture.png");
      ASSERT_TRUE(pc::writePng(file, c.image)) << c.name << ": " << file.error();
      ASSERT_TRUE(file.commit()) << c.name << ": " << file.error();
    }
    ReadBack read = readPng(folder / "picture.png");
    EXPECT_EQ(read.palette, c.palette) << c.name;
    EXPECT_EQ(read.image.width, c.image.width) << c.name;
    EXPECT_EQ(read.image.height, c.image.height) << c.name;
    EXPECT_TRUE(read.image.pixels == c.image.pixels) << c.name;
  }
  fs::remove_all(folder);
}

}  // namespace
