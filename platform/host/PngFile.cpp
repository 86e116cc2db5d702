/*
 * Sends an image row by row through libpng into an AtomicFile, which the caller commits. libpng
 * reports an error by jumping back into writePng, so its failure branch also serves errors raised
 * in the write callback.
 */
#include "host/PngFile.hpp"

#include <png.h>

#include <vector>

namespace pc {

namespace {

// png_error does not return; it jumps to the setjmp in writePng.
void writeToFile(png_structp png, png_bytep data, png_size_t length) {
  auto* file = static_cast<AtomicFile*>(png_get_io_ptr(png));
  if (!file->write(data, length)) png_error(png, "write failed");
}

// With a null flush function libpng would use its default, which treats the io pointer as a FILE*.
void flushNothing(png_structp) {}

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
  // Built before setjmp, so that a jump back does not skip its destructor.
  std::vector<png_byte> row(size_t(image.width) * 3);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    file.fail("the PNG library failed");
    return false;
  }
  png_set_write_fn(png, &file, writeToFile, flushNothing);
  png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Snapshots are written by the thousand: zlib's fastest level without row filters
  // takes a fraction of the default's time, and flat pictures still pack well.
  png_set_compression_level(png, 1);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y) {
    const Rgb32* source = &image.pixels[size_t(y) * image.width];
    for (int x = 0; x < image.width; ++x) {
      // The cast keeps the low 8 bits: 0xFF123456 gives 12, 34 and 56 hex.
      row[3 * x] = png_byte(source[x] >> 16);
      row[3 * x + 1] = png_byte(source[x] >> 8);
      row[3 * x + 2] = png_byte(source[x]);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return file.ok();
}

}  // namespace pc
