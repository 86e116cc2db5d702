#pragma once
// A tmux pane's screen with its colours, read from `capture-pane -e`: each cell's
// character and the colours it shows (a blank shows its background, a full block its
// foreground, any other symbol both; reverse video swaps them), 24-bit and 256-colour
// renditions alike. The terminal's default colours count as black.

#include <cstdint>
#include <string>
#include <vector>

namespace hosttest {

using Rgb = uint32_t;  // 0xRRGGBB

struct PaneCell {
  char32_t character = U' ';
  Rgb foreground = 0;
  Rgb background = 0;
  bool reverse = false;
  // The colours that a person sees in the cell.
  std::vector<Rgb> shown() const;
};

class PaneColours {
 public:
  PaneColours(const std::string& captured, int columns, int rows);
  const PaneCell& cell(int column, int row) const { return cells_[size_t(row) * columns_ + column]; }
  int columns() const { return columns_; }
  int rows() const { return rows_; }

 private:
  int columns_;
  int rows_;
  std::vector<PaneCell> cells_;
};

// The family of a colour, as three bits (4 red, 2 green, 1 blue): each channel that
// stands at least half as high as the highest; 0 for black (all channels under 16).
// Mixing a colour with black, as the symbols do at a picture's fine detail, keeps it.
int colourFamily(Rgb colour);

}  // namespace hosttest
