#pragma once
// The machine's picture scaled to the pixels that chafa matches symbols on (8x8 a
// cell), keeping what a plain scaling loses: a line one pixel wide, or a lone dot,
// covers a sliver of a cell, and the symbol that matches the cell best leaves it out
// (joysketch's strokes, ball's background dots). So the picture is scaled down to the
// parts of a cell that its symbols show apart (halves, quadrants or sextants): each
// part takes its most common colour, unless it holds brighter pixels; then the one of
// those that stands out most from it fills the part. A bright line on a dark ground
// thus takes whole parts of its cells, in its own colour, which the symbols show
// exactly; a larger shape keeps its outline to within a part.
//
// With a terminal of few colours (palette: the colours it shows), such a pixel is
// given the terminal's nearest colour that is not the one its part's common colour
// becomes, so that a dim dot on black does not turn black.

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "hosts/common/PictureLayout.hpp"
#include "hosts/common/PictureScaler.hpp"
#include "hosts/common/ScreenImage.hpp"
#include "hosts/terminal/TerminalProtocol.hpp"

namespace pc {

// The pixels of a cell that chafa matches a symbol on.
inline constexpr int symbolCellPixels = 8;

class SymbolScaler {
 public:
  // palette: the colours the terminal shows; empty where it shows any 24-bit colour.
  SymbolScaler(SymbolSet symbols, std::vector<Rgb32> palette);

  // Draws image into canvas, cells.width * 8 by cells.height * 8 pixels, row after row.
  void scale(const ScreenImage& image, const PictureRect& cells, uint32_t* canvas);

 private:
  void scaleCell(const ScreenImage& image, const PictureRect& cells, int column, int row, uint32_t* canvas);
  // The terminal's colour for a pixel that must not become the cell's common colour.
  Rgb32 shownApart(Rgb32 colour, Rgb32 common) const;

  int partColumns_;
  int partRows_;
  std::vector<Rgb32> palette_;
  PictureScaler nearest_;
  std::vector<std::pair<Rgb32, int>> counts_;  // the colours of a cell and how often
};

// The colours that 256-colour terminals agree on (16 to 255: the 6x6x6 cube and the 24
// greys; the first 16 are the user's own), and the 16 that the Linux console shows, the
// CGA's, which the DAC's first 16 are.
std::vector<Rgb32> terminalCubePalette();
std::vector<Rgb32> consolePalette();

}  // namespace pc
