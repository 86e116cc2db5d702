#pragma once
// Where mode 13h stands in a terminal: the largest block of cells whose shape is the
// monitor's 4:3, centred. Its shape in cells follows the shape of a cell, which the
// terminal tells in pixels where it can; otherwise a cell is taken to be twice as tall
// as it is wide, as in nearly every terminal font.
//
// The mouse over that block (or, for the text screen, over its 80x25 cells) gives
// joystick A's position: 0 at the first column or row, 1 at the last.

#include <algorithm>
#include <cstdint>

#include "hosts/common/PictureLayout.hpp"

namespace pc {

struct CellPixels {
  int width = 0;  // 0: not known
  int height = 0;
  bool known() const { return width > 0 && height > 0; }
  friend bool operator==(const CellPixels&, const CellPixels&) = default;
};

// The picture's cells (0-based column and row, and size in cells) in a terminal of the
// given size.
inline PictureRect pictureCellsIn(int columns, int rows, CellPixels cell) {
  columns = std::max(columns, 1);
  rows = std::max(rows, 1);
  // 4:3 in pixels: width * cellWidth / (height * cellHeight) = 4 / 3.
  int64_t cellWidth = cell.known() ? cell.width : 1;
  int64_t cellHeight = cell.known() ? cell.height : 2;
  int width = int((int64_t(rows) * cellHeight * 4 * 2 + cellWidth * 3) / (cellWidth * 3 * 2));
  int height = rows;
  if (width > columns) {
    width = columns;
    height = int((int64_t(columns) * cellWidth * 3 * 2 + cellHeight * 4) / (cellHeight * 4 * 2));
  }
  width = std::clamp(width, 1, columns);
  height = std::clamp(height, 1, rows);
  return {(columns - width) / 2, (rows - height) / 2, width, height};
}

// A mouse report's cell (1-based, as the terminal gives it) as a position on the cells.
inline PicturePosition positionOnCells(const PictureRect& cells, int column, int row) {
  return positionOnPicture(cells, column - 1, row - 1);
}

}  // namespace pc
