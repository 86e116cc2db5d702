/*
 * Draws a picture in two passes. The nearest scaling first fills the whole canvas, then each cell
 * whose source pixels differ is painted over, part by part, with one flat colour a part. The
 * constructor fixes how many parts a cell has and which palette applies, and only the colours
 * picked out against a part's common one go through that palette. The colour counts are scratch
 * space kept between calls, so one scaler must not serve two threads at once.
 */
#include "hosts/terminal/SymbolScaler.hpp"

#include <algorithm>
#include <limits>

#include "machine/Dac.hpp"

namespace pc {

namespace {

// Squared, as only the order of distances matters. The top byte is ignored, and the largest
// result, 3 * 255 * 255 = 195075, fits an int.
int distance(Rgb32 a, Rgb32 b) {
  int red = int((a >> 16) & 0xFF) - int((b >> 16) & 0xFF);
  int green = int((a >> 8) & 0xFF) - int((b >> 8) & 0xFF);
  int blue = int(a & 0xFF) - int(b & 0xFF);
  return red * red + green * green + blue * blue;
}

// How bright a colour looks, weighing green most and blue least.
int brightness(Rgb32 colour) {
  // The weights add up to 1000 and are not divided out: white gives 255000, and results are only
  // compared with each other.
  return 299 * int((colour >> 16) & 0xFF) + 587 * int((colour >> 8) & 0xFF) + 114 * int(colour & 0xFF);
}

// The entry of palette nearest to colour, other than the one left out (-1: none).
int nearestEntry(const std::vector<Rgb32>& palette, Rgb32 colour, int leftOut = -1) {
  int best = -1;
  int bestDistance = std::numeric_limits<int>::max();
  for (int i = 0; i < int(palette.size()); ++i) {
    int d = distance(palette[size_t(i)], colour);
    // The strict comparison lets the lowest index win a tie. With an empty palette, or one whose
    // only entry is left out, best stays -1.
    if (i != leftOut && d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

// The first of a run of n parts of a length, as whole pixels: part i starts here.
int partStart(int i, int length, int n) { return int(int64_t(i) * length / n); }

}  // namespace

std::vector<Rgb32> terminalCubePalette() {
  constexpr uint8_t levels[] = {0x00, 0x5F, 0x87, 0xAF, 0xD7, 0xFF};
  std::vector<Rgb32> palette;
  // Blue runs fastest and red slowest, so that entry i is the terminal's colour 16 + i: pure red
  // is entry 5 * 36 = 180, colour 196.
  for (uint8_t red : levels) {
    for (uint8_t green : levels) {
      for (uint8_t blue : levels) palette.push_back(0xFF000000u | uint32_t(red) << 16 | uint32_t(green) << 8 | blue);
    }
  }
  for (int grey = 0; grey < 24; ++grey) {
    uint32_t level = uint32_t(8 + 10 * grey);
    palette.push_back(0xFF000000u | level << 16 | level << 8 | level);
  }
  return palette;
}

std::vector<Rgb32> consolePalette() {
  std::vector<Rgb32> palette;
  for (int i = 0; i < 16; ++i) palette.push_back(colourOf(defaultPalette()[size_t(i)]));
  return palette;
}

SymbolScaler::SymbolScaler(SymbolSet symbols, std::vector<Rgb32> palette) : palette_(std::move(palette)) {
  // The part counts have no initial value in the class, so each symbol set needs its case here.
  switch (symbols) {
    case SymbolSet::halfBlocks: partColumns_ = 1, partRows_ = 2; break;
    case SymbolSet::quadrants: partColumns_ = 2, partRows_ = 2; break;
    case SymbolSet::sextants: partColumns_ = 2, partRows_ = 3; break;
  }
}

void SymbolScaler::scale(const ScreenImage& image, const PictureRect& cells, uint32_t* canvas) {
  PictureRect pixels{0, 0, cells.width * symbolCellPixels, cells.height * symbolCellPixels};
  // This must come before the cells, which paint over it; the last argument is a canvas row in
  // bytes.
  nearest_.scale(image, pixels, canvas, pixels.width * int(sizeof(uint32_t)));
  for (int row = 0; row < cells.height; ++row) {
    for (int column = 0; column < cells.width; ++column) scaleCell(image, cells, column, row, canvas);
  }
}

void SymbolScaler::scaleCell(const ScreenImage& image, const PictureRect& cells, int column, int row,
                             uint32_t* canvas) {
  // The screen's pixels that the cell covers: at least the one under it.
  int left = partStart(column, image.width, cells.width);
  // With more cells than pixels a range can come out empty: 320 pixels on 400 cells give column 0
  // the range 0 to 0, widened here to 0 to 1.
  int right = std::max(left + 1, partStart(column + 1, image.width, cells.width));
  int top = partStart(row, image.height, cells.height);
  int bottom = std::max(top + 1, partStart(row + 1, image.height, cells.height));
  auto at = [&](int x, int y) { return image.pixels[size_t(y) * size_t(image.width) + size_t(x)]; };
  // Most cells are of one colour: the sharp scaling has drawn them.
  const Rgb32 first = at(left, top);
  bool uniform = true;
  for (int y = top; y < bottom && uniform; ++y) {
    for (int x = left; x < right; ++x) {
      if (at(x, y) != first) {
        uniform = false;
        break;
      }
    }
  }
  if (uniform) return;
  const int canvasWidth = cells.width * symbolCellPixels;
  for (int partRow = 0; partRow < partRows_; ++partRow) {
    for (int partColumn = 0; partColumn < partColumns_; ++partColumn) {
      // The part's pixels on the screen, as the cell's are counted.
      int partLeft = partStart(column * partColumns_ + partColumn, image.width, cells.width * partColumns_);
      int partRight = std::max(
          partLeft + 1, partStart(column * partColumns_ + partColumn + 1, image.width, cells.width * partColumns_));
      int partTop = partStart(row * partRows_ + partRow, image.height, cells.height * partRows_);
      int partBottom =
          std::max(partTop + 1, partStart(row * partRows_ + partRow + 1, image.height, cells.height * partRows_));
      // The part's colour: its most common one, unless it holds brighter pixels; then
      // the one of those that stands out most from it.
      counts_.clear();
      for (int y = partTop; y < partBottom; ++y) {
        for (int x = partLeft; x < partRight; ++x) {
          Rgb32 colour = at(x, y);
          auto found = std::find_if(counts_.begin(), counts_.end(), [&](const auto& c) { return c.first == colour; });
          if (found != counts_.end()) {
            ++found->second;
          } else {
            counts_.emplace_back(colour, 1);
          }
        }
      }
      // Each part covers at least one pixel, so there is a maximum to take; on a tie the colour
      // met first, row by row, wins.
      const Rgb32 common = std::max_element(counts_.begin(), counts_.end(), [](const auto& a, const auto& b) {
                             return a.second < b.second;
                           })->first;
      int farthest = -1;
      Rgb32 kept = common;
      for (const auto& [colour, count] : counts_) {
        int d = distance(colour, common);
        // Only brighter colours qualify, however rare: one grey pixel among seven black ones fills
        // the part, while a black one among seven greys is dropped.
        if (brightness(colour) > brightness(common) && d > farthest) {
          farthest = d;
          kept = colour;
        }
      }
      Rgb32 shown = kept == common ? common : shownApart(kept, common);
      int x0 = column * symbolCellPixels + partStart(partColumn, symbolCellPixels, partColumns_);
      int x1 = column * symbolCellPixels + partStart(partColumn + 1, symbolCellPixels, partColumns_);
      // Eight pixels do not divide by three: sextant rows start at 0, 2 and 5, so they are 2, 3
      // and 3 pixels high.
      int y0 = row * symbolCellPixels + partStart(partRow, symbolCellPixels, partRows_);
      int y1 = row * symbolCellPixels + partStart(partRow + 1, symbolCellPixels, partRows_);
      for (int y = y0; y < y1; ++y)
        std::fill(canvas + size_t(y) * canvasWidth + x0, canvas + size_t(y) * canvasWidth + x1, shown);
    }
  }
}

// On the 256-colour palette, 0x030303 over black would match black itself; with that entry left
// out it becomes the grey 0x080808.
Rgb32 SymbolScaler::shownApart(Rgb32 colour, Rgb32 common) const {
  if (palette_.empty()) return colour;
  return palette_[size_t(nearestEntry(palette_, colour, nearestEntry(palette_, common)))];
}

}  // namespace pc
