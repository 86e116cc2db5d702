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

// A cell of that many pixels, as a terminal tells it (its window size, or its answer),
// or unknown where the size is not one a terminal font has: the pixels of a picture
// are counted from it, and a cell a pixel tall, or thousands wide, is a terminal's
// mistake, not a font.
inline constexpr int leastCellWidth = 4;
inline constexpr int leastCellHeight = 6;
inline constexpr int mostCellWidth = 256;
inline constexpr int mostCellHeight = 512;
inline CellPixels plausibleCell(long width, long height) {
  if (width < leastCellWidth || width > mostCellWidth || height < leastCellHeight || height > mostCellHeight) return {};
  return {int(width), int(height)};
}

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

// The same in a terminal of the given size, where the picture takes mostColumns and
// mostRows at most: the block within those, centred in the whole terminal.
inline PictureRect pictureCellsWithin(int columns, int rows, CellPixels cell, int mostColumns, int mostRows) {
  columns = std::max(columns, 1);
  rows = std::max(rows, 1);
  int usedColumns = std::clamp(mostColumns, 1, columns);
  int usedRows = std::clamp(mostRows, 1, rows);
  PictureRect cells = pictureCellsIn(usedColumns, usedRows, cell);
  cells.x = (columns - cells.width) / 2;
  cells.y = (rows - cells.height) / 2;
  return cells;
}

// A mouse report's cell (1-based, as the terminal gives it) as a position on the cells.
inline PicturePosition positionOnCells(const PictureRect& cells, int column, int row) {
  return positionOnPicture(cells, column - 1, row - 1);
}

}  // namespace pc
