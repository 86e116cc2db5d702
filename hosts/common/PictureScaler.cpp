/*
 * Resizes by lookup: a table of source columns, kept between calls while both widths stay the
 * same, widens a source row, and target rows that repeat it copy the row above. Nothing is
 * clipped, so the target rectangle must lie inside the buffer.
 */
#include "hosts/common/PictureScaler.hpp"

#include <cstring>

namespace pc {

void PictureScaler::scale(const ScreenImage& image, const PictureRect& target, uint32_t* buffer, int pitchBytes) {
  if (image.width <= 0 || image.height <= 0 || target.width <= 0 || target.height <= 0) return;
  if (int(sourceColumn_.size()) != target.width || sourceWidth_ != image.width) {
    sourceColumn_.resize(size_t(target.width));
    // Rounding down keeps the index inside the row: from 320 to 800 columns, x = 799 gives 319.
    for (int x = 0; x < target.width; ++x) sourceColumn_[x] = int(int64_t(x) * image.width / target.width);
    sourceWidth_ = image.width;
  }
  auto rowAt = [&](int y) {
    return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(buffer) + ptrdiff_t(target.y + y) * pitchBytes) +
           target.x;
  };
  int previousSourceRow = -1;
  for (int y = 0; y < target.height; ++y) {
    int sourceRow = int(int64_t(y) * image.height / target.height);
    uint32_t* row = rowAt(y);
    if (sourceRow == previousSourceRow) {
      std::memcpy(row, rowAt(y - 1), size_t(target.width) * sizeof(uint32_t));
      continue;
    }
    const Rgb32* source = &image.pixels[size_t(sourceRow) * image.width];
    for (int x = 0; x < target.width; ++x) row[x] = source[sourceColumn_[x]];
    previousSourceRow = sourceRow;
  }
}

}  // namespace pc
