/*
 * Decodes a GIF held in memory into frames that each carry the whole picture as it looks at that
 * moment. giflib reads the bytes through a callback and unpacks every image, and readGif then
 * paints the images one after another on a single canvas. A second walk over the raw bytes
 * collects the LZW code sizes, which are matched to the frames by their order. A failure to open
 * or decode comes back as text in the error field, with no frames.
 */
#include "tests/support/GifReading.hpp"

#include <gif_lib.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace pctest {

namespace {

struct MemoryInput {
  const std::vector<uint8_t>* bytes;
  size_t at = 0;
};

// At the end of the data fewer bytes than asked for are returned, which giflib reports as a read
// error.
int readFromMemory(GifFileType* file, GifByteType* target, int count) {
  auto* input = static_cast<MemoryInput*>(file->UserData);
  size_t left = input->bytes->size() - input->at;
  size_t taken = std::min(left, size_t(count));
  std::memcpy(target, input->bytes->data() + input->at, taken);
  input->at += taken;
  return int(taken);
}

std::vector<uint8_t> coloursOf(const ColorMapObject* map) {
  std::vector<uint8_t> colours;
  if (map == nullptr) return colours;
  for (int i = 0; i < map->ColorCount; ++i) {
    colours.push_back(map->Colors[i].Red);
    colours.push_back(map->Colors[i].Green);
    colours.push_back(map->Colors[i].Blue);
  }
  return colours;
}

// The LZW minimum code size of each image, from the file's blocks (giflib keeps it to
// itself).
std::vector<int> minCodeSizesOf(const std::vector<uint8_t>& bytes) {
  std::vector<int> sizes;
  // The signature takes 6 bytes and the screen descriptor 7. Byte 10 holds the flags: with the top
  // bit set a colour table follows, and low bits of 7 mean 2 << 7 = 256 colours, or 768 bytes.
  size_t at = 13;
  if (bytes.size() < at) return sizes;
  if ((bytes[10] & 0x80) != 0) at += 3 * (size_t(2) << (bytes[10] & 7));
  auto skipSubBlocks = [&] {
    while (at < bytes.size() && bytes[at] != 0) at += bytes[at] + 1;
    // Steps over the zero length byte that ends the chain.
    ++at;
  };
  while (at < bytes.size()) {
    uint8_t introducer = bytes[at];
    if (introducer == 0x21) {
      at += 2;
      skipSubBlocks();
    } else if (introducer == 0x2C && at + 10 < bytes.size()) {
      uint8_t flags = bytes[at + 9];
      at += 10;
      if ((flags & 0x80) != 0) at += 3 * (size_t(2) << (flags & 7));
      if (at >= bytes.size()) break;
      sizes.push_back(bytes[at++]);
      skipSubBlocks();
    } else {
      break;
    }
  }
  return sizes;
}

}  // namespace

int Gif::totalCs() const {
  int total = 0;
  for (const GifFrame& frame : frames) total += frame.delayCs;
  return total;
}

// A frame lasts up to but not including its end: with delays of 5 and 10, time 4 gives the first
// frame and 5 the second. From 15 on the last one stays. There must be at least one frame.
const GifFrame& Gif::frameAt(int centiseconds) const {
  int start = 0;
  for (const GifFrame& frame : frames) {
    if (centiseconds < start + frame.delayCs) return frame;
    start += frame.delayCs;
  }
  return frames.back();
}

Gif readGif(const std::vector<uint8_t>& bytes) {
  Gif gif;
  MemoryInput input{&bytes};
  int error = 0;
  GifFileType* file = DGifOpen(&input, readFromMemory, &error);
  if (file == nullptr) {
    gif.error = GifErrorString(error);
    return gif;
  }
  if (DGifSlurp(file) != GIF_OK) {
    gif.error = GifErrorString(file->Error);
    DGifCloseFile(file, &error);
    return gif;
  }
  gif.width = file->SWidth;
  gif.height = file->SHeight;
  gif.globalColours = coloursOf(file->SColorMap);
  // Starts black and is never cleared between images, so pixels an image skips keep what earlier
  // ones painted.
  std::vector<uint32_t> canvas(size_t(gif.width) * gif.height, 0);
  for (int k = 0; k < file->ImageCount; ++k) {
    const SavedImage& image = file->SavedImages[k];
    const GifImageDesc& place = image.ImageDesc;
    GraphicsControlBlock control{};
    // An image without a control block leaves this value alone. The 0 from the initialiser would
    // make colour 0 transparent.
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    DGifSavedExtensionToGCB(file, k, &control);
    const ColorMapObject* map = place.ColorMap != nullptr ? place.ColorMap : file->SColorMap;
    GifFrame frame;
    frame.delayCs = control.DelayTime;
    frame.localTable = place.ColorMap != nullptr;
    frame.localColours = coloursOf(place.ColorMap);
    frame.left = place.Left;
    frame.top = place.Top;
    frame.width = place.Width;
    frame.height = place.Height;
    frame.transparentIndex = control.TransparentColor;
    for (int y = 0; y < place.Height; ++y) {
      for (int x = 0; x < place.Width; ++x) {
        int index = image.RasterBits[size_t(y) * place.Width + x];
        if (index == control.TransparentColor || map == nullptr || index >= map->ColorCount) continue;
        if (place.Left + x >= gif.width || place.Top + y >= gif.height) continue;
        const GifColorType& colour = map->Colors[index];
        // Packed as 0xRRGGBB: red 255, green 128, blue 0 gives 0xFF8000.
        canvas[size_t(place.Top + y) * gif.width + place.Left + x] =
            uint32_t(colour.Red) << 16 | uint32_t(colour.Green) << 8 | colour.Blue;
      }
    }
    frame.canvas = canvas;
    gif.frames.push_back(std::move(frame));
  }
  DGifCloseFile(file, &error);
  std::vector<int> codeSizes = minCodeSizesOf(bytes);
  for (size_t k = 0; k < gif.frames.size() && k < codeSizes.size(); ++k) gif.frames[k].minCodeSize = codeSizes[k];
  return gif;
}

Gif readGif(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    Gif gif;
    gif.error = "cannot open " + path.string();
    return gif;
  }
  // The extra parentheses keep this from being parsed as a function declaration.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return readGif(bytes);
}

}  // namespace pctest
