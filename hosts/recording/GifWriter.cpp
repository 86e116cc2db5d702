#include "hosts/recording/GifWriter.hpp"

#include <algorithm>
#include <string_view>

namespace pc {

namespace {

// Low byte first, as GIF stores its numbers: 320 becomes 0x40, 0x01.
void put16(std::vector<uint8_t>& out, int value) {
  out.push_back(uint8_t(value));
  out.push_back(uint8_t(value >> 8));
}

// log2 of the entries, less one: the size field of a table.
int sizeField(int entries) {
  // Sixteen entries give 3, since 2 << 3 is 16.
  int field = 0;
  while ((2 << field) < entries) ++field;
  return field;
}

void putTable(std::vector<uint8_t>& out, const ColourTable& table) {
  int entries = tableEntriesFor(int(table.size()));
  for (int i = 0; i < entries; ++i) {
    // Five colours take eight entries, the last three black.
    uint32_t colour = i < int(table.size()) ? table[i] : 0;
    out.push_back(uint8_t(colour >> 16));
    out.push_back(uint8_t(colour >> 8));
    out.push_back(uint8_t(colour));
  }
}

}  // namespace

int tableEntriesFor(int colours) {
  int entries = 2;
  while (entries < colours) entries *= 2;
  return entries;
}

int minCodeSizeFor(int indices) {
  // Five indices need 3 bits, while two still get 2.
  int bits = 2;
  while ((1 << bits) < indices) ++bits;
  return bits;
}

void writeGifHeader(int width, int height, const ColourTable& globalTable, std::vector<uint8_t>& out) {
  // Byte by byte: g++ 12, inlining at link time, takes a range insert into an empty
  // vector here for an overflow of the new buffer (-Wstringop-overflow).
  for (char c : std::string_view("GIF89a")) out.push_back(uint8_t(c));
  put16(out, width);
  put16(out, height);
  int field = sizeField(tableEntriesFor(int(globalTable.size())));
  out.push_back(uint8_t(0x80 | 0x70 | field));  // a global table, 8 bits of colour
  out.push_back(0);                             // background index
  out.push_back(0);                             // square pixels
  putTable(out, globalTable);
  static const uint8_t loopForever[] = {0x21, 0xFF, 11,  'N', 'E', 'T', 'S', 'C', 'A', 'P',
                                        'E',  '2',  '.', '0', 3,   1,   0,   0,   0};
  out.insert(out.end(), loopForever, loopForever + sizeof loopForever);
}

void writeGifImage(const GifImage& image, const std::vector<uint8_t>& data, std::vector<uint8_t>& out) {
  // Graphic control: disposal "leave in place", so that transparent pixels show the
  // frame before.
  out.insert(out.end(), {0x21, 0xF9, 4});
  // Bit 0 says whether the transparent index counts; when it is clear, the index is written as 0
  // and ignored.
  out.push_back(uint8_t(1 << 2 | (image.transparentIndex >= 0 ? 1 : 0)));
  put16(out, image.delayCs);
  out.push_back(uint8_t(std::max(image.transparentIndex, 0)));
  out.push_back(0);

  out.push_back(0x2C);
  put16(out, image.left);
  put16(out, image.top);
  put16(out, image.width);
  put16(out, image.height);
  if (image.localTable != nullptr) {
    out.push_back(uint8_t(0x80 | sizeField(tableEntriesFor(int(image.localTable->size())))));
    putTable(out, *image.localTable);
  } else {
    out.push_back(0);
  }
  out.push_back(uint8_t(image.minCodeSize));
  // 600 bytes become blocks of 255, 255 and 90. Empty data makes none, leaving just the zero
  // length that ends the list.
  for (size_t at = 0; at < data.size(); at += 255) {
    size_t length = std::min<size_t>(255, data.size() - at);
    out.push_back(uint8_t(length));
    out.insert(out.end(), data.begin() + long(at), data.begin() + long(at + length));
  }
  out.push_back(0);
}

}  // namespace pc
