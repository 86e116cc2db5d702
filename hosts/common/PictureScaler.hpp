#pragma once
// Sharp scaling of the machine's picture into a 32-bit frame buffer: nearest neighbour,
// each target pixel the source pixel under its top left corner. A source row is widened
// once and copied for every target row that shows it, so the cost is little more than
// writing the target.

#include <cstdint>
#include <vector>

#include "hosts/common/PictureLayout.hpp"
#include "hosts/common/ScreenImage.hpp"

namespace pc {

class PictureScaler {
 public:
  // Draws image into the rectangle of a buffer whose rows are pitchBytes apart.
  void scale(const ScreenImage& image, const PictureRect& target, uint32_t* buffer, int pitchBytes);

 private:
  std::vector<int> sourceColumn_;  // for each target column
  int sourceWidth_ = 0;
};

}  // namespace pc
