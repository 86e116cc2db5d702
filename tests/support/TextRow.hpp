#pragma once
#include <string>

// A row of the 80-column text screen holding text from the 1-based column, blank elsewhere.
inline std::string textRowWith(int column, const std::string& text) {
  std::string row(80, ' ');
  row.replace(size_t(column - 1), text.size(), text);
  return row;
}
