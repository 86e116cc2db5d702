#pragma once
// The blocks of an animated GIF89a file, appended to a byte buffer: the header with the
// screen's size and global colour table and the loop-forever extension, then per frame
// a graphic control extension (delay, transparent index, drawn over the frame before),
// an image descriptor with an optional local colour table and the LZW data in
// sub-blocks of at most 255 bytes, and the trailer.

#include <cstdint>
#include <vector>

namespace pc {

// Colours as 0xRRGGBB; a table holds a power of two of them, from 2 to 256.
using ColourTable = std::vector<uint32_t>;

// The entries a table of this many colours takes in a file: the next power of two.
int tableEntriesFor(int colours);
// The LZW minimum code size for pixels below the count (GIF asks for at least 2).
int minCodeSizeFor(int indices);

struct GifImage {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  int minCodeSize = 2;                      // of the LZW data
  const ColourTable* localTable = nullptr;  // none: the global table
  int transparentIndex = -1;                // -1: none
  uint16_t delayCs = 0;
};

void writeGifHeader(int width, int height, const ColourTable& globalTable, std::vector<uint8_t>& out);
// The image with its LZW data (LzwEncoder's codes for width x height pixels).
void writeGifImage(const GifImage& image, const std::vector<uint8_t>& data, std::vector<uint8_t>& out);
inline void writeGifTrailer(std::vector<uint8_t>& out) { out.push_back(0x3B); }

}  // namespace pc
