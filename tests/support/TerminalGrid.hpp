#pragma once
// A terminal that understands the few things the terminal mirror writes, to check what
// a real one would show: absolute cursor moves (ESC [ row ; column H), clearing the
// screen (ESC [ 2 J), graphic renditions (ESC [ ... m), showing and hiding the cursor
// (ESC [ ? 25 h / l) and UTF-8 text, written with autowrap off. Anything else, and
// any move or write beyond the screen, is recorded as a fault.
//
// Each cell keeps the colours it was written in, as the Linux console shows them: the
// 16 system colours as the CGA's, bold making 30-37 bright; 38;5 and 48;5 in the
// xterm 256-colour palette, 38;2 and 48;2 as given; reverse video swaps them. The
// default colours are light grey on black.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hostparts {

using GridRgb = uint32_t;  // 0xRRGGBB

struct GridCell {
  char32_t character = U' ';
  std::string rendition = "0";  // the parameters of the last ESC [ ... m
  GridRgb foreground = 0xAAAAAA;
  GridRgb background = 0;
  // The colours that a person sees in the cell: a blank its background, a full block
  // its foreground, any other symbol both.
  std::vector<GridRgb> shown() const;
};

// The colour that a terminal shows for an index of the 256-colour palette (0-15 as the
// Linux console does).
GridRgb gridColourOfIndex(int index);

class TerminalGrid {
 public:
  TerminalGrid(int columns, int rows);

  void apply(std::string_view output);

  const GridCell& cell(int column, int row) const { return cells_[size_t(row) * columns_ + column]; }
  int cursorColumn() const { return cursorColumn_; }  // 0-based
  int cursorRow() const { return cursorRow_; }
  bool cursorVisible() const { return cursorVisible_; }
  // Cells written by the last apply(), as "column,row".
  const std::vector<std::string>& written() const { return written_; }
  const std::vector<std::string>& faults() const { return faults_; }

 private:
  void control(std::string_view parameters, char final);
  void put(char32_t character);

  int columns_;
  int rows_;
  std::vector<GridCell> cells_;
  int cursorColumn_ = 0;
  int cursorRow_ = 0;
  bool cursorVisible_ = true;
  std::string rendition_ = "0";
  struct Pen {
    int foregroundIndex = -1;  // a system colour, 0-15; -1: foregroundRgb
    GridRgb foregroundRgb = 0xAAAAAA;
    GridRgb background = 0;
    bool bold = false;
    bool reverse = false;
  } pen_;
  void applyRendition(std::string_view parameters);
  GridCell penCell(char32_t character) const;
  std::vector<std::string> written_;
  std::vector<std::string> faults_;
};

}  // namespace hostparts
