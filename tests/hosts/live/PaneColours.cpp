/*
 * Turns captured terminal text into a grid of coloured cells in one pass over its bytes. The
 * constructor keeps a running rendition: each `m` escape sequence is split into numbers that
 * update it, and each printed character copies it into the cell at the current column and row.
 * Cells hold the colours as set, with the reverse flag beside them, and the swap happens only when
 * a cell is asked what it shows.
 */
#include "tests/hosts/live/PaneColours.hpp"

#include <algorithm>

namespace hosttest {

namespace {

// The xterm 256-colour palette: 16 system colours, a 6x6x6 cube, 24 greys.
Rgb colourOfIndex(int index) {
  static const Rgb system[16] = {0x000000, 0xCD0000, 0x00CD00, 0xCDCD00, 0x0000EE, 0xCD00CD, 0x00CDCD, 0xE5E5E5,
                                 0x7F7F7F, 0xFF0000, 0x00FF00, 0xFFFF00, 0x5C5CFF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  if (index < 16) return system[std::max(index, 0)];
  if (index < 232) {
    index -= 16;
    // The cube's steps are uneven: 0, then 95 to 255 by 40. Index 208 becomes 192, so the steps
    // are 5, 2 and 0 and the colour is 0xFF8700.
    auto level = [](int step) { return step == 0 ? 0 : 55 + step * 40; };
    return Rgb(level(index / 36) << 16 | level(index / 6 % 6) << 8 | level(index % 6));
  }
  int grey = 8 + (index - 232) * 10;
  return Rgb(grey << 16 | grey << 8 | grey);
}

std::vector<int> numbersOf(const std::string& parameters) {
  // Starting with one zero makes an empty list mean 0, the reset, and an empty field between
  // separators also counts as 0.
  std::vector<int> numbers{0};
  for (char c : parameters) {
    if (c == ';' || c == ':') {
      numbers.push_back(0);
    } else if (c >= '0' && c <= '9') {
      numbers.back() = numbers.back() * 10 + (c - '0');
    }
  }
  return numbers;
}

struct Rendition {
  Rgb foreground = 0;
  Rgb background = 0;
  bool reverse = false;

  void apply(const std::vector<int>& numbers) {
    for (size_t i = 0; i < numbers.size(); ++i) {
      int n = numbers[i];
      if (n == 0) {
        *this = Rendition{};
      } else if (n == 7) {
        reverse = true;
      } else if (n == 27) {
        reverse = false;
      } else if (n == 39) {
        foreground = 0;
      } else if (n == 49) {
        background = 0;
      } else if ((n >= 30 && n <= 37) || (n >= 90 && n <= 97)) {
        foreground = colourOfIndex(n >= 90 ? n - 90 + 8 : n - 30);
      } else if ((n >= 40 && n <= 47) || (n >= 100 && n <= 107)) {
        background = colourOfIndex(n >= 100 ? n - 100 + 8 : n - 40);
      } else if ((n == 38 || n == 48) && i + 1 < numbers.size()) {
        Rgb* target = n == 38 ? &foreground : &background;
        if (numbers[i + 1] == 5 && i + 2 < numbers.size()) {
          *target = colourOfIndex(numbers[i + 2]);
          // Skips the operands so that they are not taken for codes: in 38;5;7 the 7 is a palette
          // index, not reverse video.
          i += 2;
        } else if (numbers[i + 1] == 2 && i + 4 < numbers.size()) {
          *target = Rgb(numbers[i + 2] << 16 | numbers[i + 3] << 8 | numbers[i + 4]);
          i += 4;
        }
      }
    }
  }
};

}  // namespace

std::vector<Rgb> PaneCell::shown() const {
  Rgb front = reverse ? background : foreground;
  Rgb back = reverse ? foreground : background;
  if (character == U' ') return {back};
  if (character == U'\u2588') return {front};
  return {front, back};
}

PaneColours::PaneColours(const std::string& captured, int columns, int rows)
    : columns_(columns), rows_(rows), cells_(size_t(columns) * rows) {
  // Lives across newlines, since a colour set on one row holds until a later sequence changes it.
  Rendition rendition;
  int column = 0;
  int row = 0;
  size_t at = 0;
  while (at < captured.size() && row < rows) {
    unsigned char byte = captured[at];
    if (byte == '\n') {
      ++row;
      column = 0;
      ++at;
      continue;
    }
    if (byte == 0x1B && at + 1 < captured.size() && captured[at + 1] == '[') {
      size_t end = at + 2;
      while (end < captured.size() && !(captured[end] >= 0x40 && captured[end] <= 0x7E)) ++end;
      if (end < captured.size() && captured[end] == 'm')
        rendition.apply(numbersOf(captured.substr(at + 2, end - at - 2)));
      // Sequences with another final byte are skipped whole; an unfinished one puts `at` past the
      // end and stops the loop.
      at = end + 1;
      continue;
    }
    size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    // The mask keeps the lead byte's payload bits. For E2 96 88 it leaves 2, then the loop makes
    // 0x96 and 0x2588, the full block.
    char32_t character = length == 1 ? byte : byte & (0x3F >> (length - 1));
    for (size_t i = 1; i < length && at + i < captured.size(); ++i) {
      character = character << 6 | (static_cast<unsigned char>(captured[at + i]) & 0x3F);
    }
    at += length;
    // Characters past the right edge are dropped, not wrapped; cells never reached stay blank on
    // black.
    if (column < columns) {
      cells_[size_t(row) * columns + column] = {character, rendition.foreground, rendition.background,
                                                rendition.reverse};
    }
    ++column;
  }
}

int colourFamily(Rgb colour) {
  int red = int(colour >> 16 & 0xFF);
  int green = int(colour >> 8 & 0xFF);
  int blue = int(colour & 0xFF);
  int highest = std::max({red, green, blue});
  if (highest < 16) return 0;
  // Doubling avoids a fraction: 0xFF8700 has green 135, and 270 reaches 255, so it gives 4 + 2 =
  // 6.
  return (red * 2 >= highest ? 4 : 0) | (green * 2 >= highest ? 2 : 0) | (blue * 2 >= highest ? 1 : 0);
}

}  // namespace hosttest
