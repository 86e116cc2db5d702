#include "hosts/common/PngFile.hpp"

#include <png.h>
#include <zlib.h>

#include <array>
#include <optional>
#include <vector>

namespace pc {

namespace {

// The PNG library hands out its output in many small pieces (each chunk's length, type,
// data and check apart); they are gathered and written to the file at once.
void appendToBuffer(png_structp png, png_bytep data, png_size_t length) {
  auto* buffer = static_cast<std::vector<png_byte>*>(png_get_io_ptr(png));
  buffer->insert(buffer->end(), data, data + length);
}

void flushNothing(png_structp) {}

// The colours of an image of at most 256 of them, and each pixel's index among them.
struct PalettePicture {
  std::vector<Rgb32> colours;
  std::vector<png_byte> indices;  // row after row
};

// The picture as palette indices, or nothing when it has more than 256 colours. A
// screen of the machine has at most 256 (its DAC's), so a palette PNG holds the same
// pixels in a third of the bytes that zlib must pack.
std::optional<PalettePicture> palettePictureOf(const ScreenImage& image) {
  constexpr size_t slots = 1024;  // a hash table kept at most a quarter full
  std::array<Rgb32, slots> colourIn{};
  std::array<int16_t, slots> indexIn;
  indexIn.fill(-1);
  PalettePicture picture;
  picture.indices.resize(image.pixels.size());
  Rgb32 lastColour = 0;
  png_byte lastIndex = 0;
  bool haveLast = false;
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    Rgb32 colour = image.pixels[i];
    if (!haveLast || colour != lastColour) {
      size_t slot = (colour * 2654435761u) >> 22;
      while (indexIn[slot] >= 0 && colourIn[slot] != colour) slot = (slot + 1) % slots;
      if (indexIn[slot] < 0) {
        if (picture.colours.size() == 256) return std::nullopt;
        colourIn[slot] = colour;
        indexIn[slot] = int16_t(picture.colours.size());
        picture.colours.push_back(colour);
      }
      lastColour = colour;
      lastIndex = png_byte(indexIn[slot]);
      haveLast = true;
    }
    picture.indices[i] = lastIndex;
  }
  return picture;
}

}  // namespace

bool writePng(AtomicFile& file, const ScreenImage& image) {
  if (!file.ok()) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    file.fail("out of memory");
    return false;
  }
  std::optional<PalettePicture> palette = palettePictureOf(image);
  std::vector<png_color> paletteEntries;
  if (palette) {
    for (Rgb32 colour : palette->colours) {
      paletteEntries.push_back({png_byte(colour >> 16), png_byte(colour >> 8), png_byte(colour)});
    }
  }
  std::vector<png_byte> row(palette ? 0 : size_t(image.width) * 3);
  std::vector<png_byte> encoded;
  encoded.reserve(64 * 1024);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    file.fail("the PNG library failed");
    return false;
  }
  png_set_write_fn(png, &encoded, appendToBuffer, flushNothing);
  png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8,
               palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (palette) png_set_PLTE(png, info, paletteEntries.data(), int(paletteEntries.size()));
  // Snapshots are written by the thousand: zlib's fastest level, packing only runs of
  // one colour and with no row filters, takes a fraction of the default's time, and the
  // machine's flat pictures still pack well.
  png_set_compression_level(png, 1);
  png_set_compression_strategy(png, Z_RLE);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y) {
    if (palette) {
      png_write_row(png, &palette->indices[size_t(y) * image.width]);
      continue;
    }
    const Rgb32* source = &image.pixels[size_t(y) * image.width];
    for (int x = 0; x < image.width; ++x) {
      row[3 * x] = png_byte(source[x] >> 16);
      row[3 * x + 1] = png_byte(source[x] >> 8);
      row[3 * x + 2] = png_byte(source[x]);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return file.write(encoded.data(), encoded.size());
}

}  // namespace pc
