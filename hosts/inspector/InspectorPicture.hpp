#pragma once
// The inspector drawn as a picture, for the desktop's inspector window: the DAC as a
// 16x16 grid of its colours (an entry changed since the last look framed in white, the
// entry under the pointer framed in yellow), the game port's four one-shots as a strip
// chart of their bits over the reads since the last firing, and the inspector's lines
// in the console's 8x8 font.
//
//   y 0                 the DAC grid: entry e at column e % 16, row e / 16, each cell
//                       dacCell pixels square
//   y stripTop          one row per axis (A X, A Y, B X, B Y): high while its bit
//                       reads 1, a tick where the reads stand now
//   y linesTop          the lines, lineHeight pixels apart

#include "hosts/common/ScreenImage.hpp"
#include "hosts/inspector/Inspection.hpp"

namespace pc {

struct InspectorLayout {
  static constexpr int width = 48 * 8;  // panelColumns characters
  static constexpr int dacCell = 16;
  static constexpr int dacLeft = (width - 16 * dacCell) / 2;
  static constexpr int stripTop = 16 * dacCell + 8;
  static constexpr int stripRow = 12;
  static constexpr int stripLabel = 4 * 8;  // "A X " before each row
  static constexpr int linesTop = stripTop + 4 * stripRow + 8;
  static constexpr int lineHeight = 10;
  static constexpr int lines = 18;
  static constexpr int height = linesTop + lines * lineHeight;
};

inline constexpr Rgb32 inspectorBackground = 0xFF1B1D22u;
inline constexpr Rgb32 inspectorText = 0xFFE0E0E0u;
inline constexpr Rgb32 inspectorChangedMark = 0xFFFFFFFFu;
inline constexpr Rgb32 inspectorPointerMark = 0xFFFFFF55u;

// Draws what was seen into image, InspectorLayout's size.
void drawInspection(const Inspection& seen, ScreenImage& image);

}  // namespace pc
