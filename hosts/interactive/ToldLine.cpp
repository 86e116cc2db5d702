// A line told to the user, on standard error or below the terminal's picture, broken to
// the terminal's width there (LiveDevices.hpp).
#include <algorithm>
#include <utility>
#include <vector>

#include "hosts/interactive/LiveDevices.hpp"

namespace pc {

namespace {

// The line broken at its spaces into rows of at most width characters (a word longer
// than that is cut).
std::vector<std::string> rowsOf(const std::string& line, size_t width) {
  std::vector<std::string> rows;
  std::string row;
  size_t at = 0;
  while (at < line.size()) {
    size_t end = std::min(line.find(' ', at), line.size());
    std::string word = line.substr(at, end - at);
    at = end + 1;
    while (word.size() > width) {
      if (!row.empty()) rows.push_back(std::exchange(row, ""));
      rows.push_back(word.substr(0, width));
      word.erase(0, width);
    }
    if (!row.empty() && row.size() + 1 + word.size() > width) rows.push_back(std::exchange(row, ""));
    row += row.empty() ? word : " " + word;
  }
  if (!row.empty() || rows.empty()) rows.push_back(row);
  return rows;
}

}  // namespace

std::string toldLine(const std::string& line, bool belowPicture, TerminalSize terminal) {
  if (!belowPicture) return line + "\n";
  std::vector<std::string> rows = rowsOf(line, size_t(std::max(terminal.columns, 1)));
  // Below an 80x25 text screen where the terminal has room, else on its last rows.
  int lastRow = std::min(TextScreen::rows + 1, std::max(terminal.rows, 1));
  int firstRow = std::max(lastRow - int(rows.size()) + 1, 1);
  std::string text =
      "\x1b"
      "7";
  for (int row = firstRow; row <= lastRow; ++row) {
    text += "\x1b[" + std::to_string(row) + ";1H\x1b[7m" + rows[size_t(row - firstRow)] + "\x1b[0m\x1b[K";
  }
  return text +
         "\x1b"
         "8";
}

}  // namespace pc
