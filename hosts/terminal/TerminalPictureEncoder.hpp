#pragma once
// Turns the machine's picture into the bytes that make a terminal show it: with chafa
// as Unicode symbols in 24-bit or 256 colours, as a kitty graphics image (KittyImage)
// and as sixels in the picture's exact colours (SixelImage),
// placed at a block of cells. The picture is first scaled sharply (nearest neighbour,
// as in the window) to the pixels that are sent, so that the DAC's colours arrive
// unmixed: the pixels of the image for kitty and sixel; for symbols, the 8x8 a cell
// that chafa matches them on (SymbolScaler, which keeps thin lines), so that chafa's
// own scaling changes nothing.
//
// Symbols are converted again only for the band of rows whose pixels changed, and sent
// only for the rows that differ from what the encoder last sent; an image protocol
// sends the whole image, which replaces the one before it (kitty: the image of the
// other id, deleted once the new one is placed, or only the rectangle that changed
// when that is small; sixel: drawn over it).

#include <chafa.h>

#include <memory>
#include <string>
#include <vector>

#include "hosts/common/PictureLayout.hpp"
#include "hosts/common/ScreenImage.hpp"
#include "hosts/terminal/KittyImage.hpp"
#include "hosts/terminal/SixelImage.hpp"
#include "hosts/terminal/SymbolScaler.hpp"
#include "hosts/terminal/TerminalPlacement.hpp"
#include "hosts/terminal/TerminalProtocol.hpp"

namespace pc {

class TerminalPictureEncoder {
 public:
  explicit TerminalPictureEncoder(TerminalGraphics graphics);
  ~TerminalPictureEncoder();
  TerminalPictureEncoder(const TerminalPictureEncoder&) = delete;
  TerminalPictureEncoder& operator=(const TerminalPictureEncoder&) = delete;

  // Appends to out what shows image in the cells (cell: a cell's size in pixels, if
  // known). With whole, the terminal's screen is taken to show nothing known: it is
  // cleared and everything sent.
  void encode(const ScreenImage& image, const PictureRect& cells, CellPixels cell, bool whole, std::string& out);

  // What clears the pictures that this protocol leaves on the screen.
  std::string clearing() const;

  // The most cells the picture takes (x and y 0): as many as show it sharply and no
  // more, so that its memory stays bounded in any terminal; for sixel, no more pixels
  // than the terminal says it shows (sixelMost: 0 where not told).
  static PictureRect mostCells(TerminalProtocol protocol, CellPixels cell, int sixelMostWidth = 0,
                               int sixelMostHeight = 0);
  // The pixel size of the picture as sent for these cells.
  static PictureRect pixelsFor(TerminalProtocol protocol, const PictureRect& cells, CellPixels cell);

 private:
  void prepareCanvas(const PictureRect& cells, CellPixels cell);
  // The printed rows first to last of the picture, those that differ from what was sent.
  void appendSymbolRows(const GString* printed, const PictureRect& cells, int first, int last, bool whole,
                        std::string& out);

  TerminalGraphics graphics_;
  ChafaTermInfo* termInfo_ = nullptr;
  ChafaCanvasConfig* config_ = nullptr;
  ChafaCanvas* canvas_ = nullptr;
  PictureRect canvasCells_{};
  PictureRect canvasPixels_{};
  SymbolScaler symbolScaler_;
  std::vector<uint32_t> scaled_;
  std::vector<uint32_t> shown_;        // symbols: the pixels of the last frame converted
  std::vector<std::string> sentRows_;  // symbols: each row as last sent
  KittyImage kitty_;
  std::string kittyOut_;
  std::unique_ptr<SixelImage> sixel_;  // sixel: written with libsixel, in exact colours
};

}  // namespace pc
