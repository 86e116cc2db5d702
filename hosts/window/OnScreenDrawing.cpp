#include "hosts/window/OnScreenDrawing.hpp"

#include <algorithm>

#include "machine/Font.hpp"

namespace pc {

namespace {

constexpr int glyphSize = 8;

// Where the display draws: the frame, clipped to the picture, at the font's multiple.
class OsdCanvas {
 public:
  OsdCanvas(const PictureRect& picture, uint32_t* frame, int pitchBytes)
      : picture_(picture), frame_(frame), pitchBytes_(pitchBytes), scale_(osdScale(picture.height)) {}

  int scale() const { return scale_; }
  int cell() const { return glyphSize * scale_; }
  int padding() const { return 2 * scale_; }
  int margin() const { return 4 * scale_; }
  // From one line's text to the next's: the boxes of lines one under the other touch.
  int lineStep() const { return cell() + 2 * padding(); }
  // The characters a line may have between the margins.
  int columns() const { return std::max(1, (picture_.width - 2 * margin() - 2 * padding()) / cell()); }

  // A box that darkens the picture around text of that many characters at (x, y).
  void box(int x, int y, int characters, int lines) {
    int left = x - padding();
    int top = y - padding();
    int right = x + characters * cell() + padding();
    int bottom = y + (lines - 1) * lineStep() + cell() + padding();
    for (int row = std::max(top, picture_.y); row < std::min(bottom, picture_.y + picture_.height); ++row) {
      uint32_t* line = rowAt(row);
      for (int column = std::max(left, picture_.x); column < std::min(right, picture_.x + picture_.width); ++column) {
        line[column] = (line[column] >> 2) & 0x3F3F3F;
      }
    }
  }

  void text(int x, int y, const std::string& characters, uint32_t colour) {
    for (size_t i = 0; i < characters.size(); ++i) {
      const Glyph& shape = glyph(uint8_t(characters[i]));
      int left = x + int(i) * cell();
      for (int glyphRow = 0; glyphRow < glyphSize; ++glyphRow) {
        for (int glyphColumn = 0; glyphColumn < glyphSize; ++glyphColumn) {
          if ((shape[glyphRow] & (0x80 >> glyphColumn)) == 0) continue;
          dot(left + glyphColumn * scale_, y + glyphRow * scale_, colour);
        }
      }
    }
  }

 private:
  uint32_t* rowAt(int y) const {
    return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(frame_) + ptrdiff_t(y) * pitchBytes_);
  }
  // One pixel of the font, scale by scale pixels of the frame.
  void dot(int x, int y, uint32_t colour) {
    for (int row = std::max(y, picture_.y); row < std::min(y + scale_, picture_.y + picture_.height); ++row) {
      uint32_t* line = rowAt(row);
      for (int column = std::max(x, picture_.x); column < std::min(x + scale_, picture_.x + picture_.width); ++column) {
        line[column] = colour;
      }
    }
  }

  PictureRect picture_;
  uint32_t* frame_;
  int pitchBytes_;
  int scale_;
};

uint32_t colourOf(OsdTone tone) { return tone == OsdTone::error ? osdErrorColour : osdTextColour; }

std::vector<OsdLine> wrapped(const std::vector<OsdLine>& lines, int columns) {
  std::vector<OsdLine> result;
  for (const OsdLine& line : lines) {
    for (std::string& part : wrapToColumns(line.text, columns)) result.push_back({std::move(part), line.tone});
  }
  return result;
}

// Lines one under the other from (x, y), each on a box of its own length.
void drawLines(OsdCanvas& canvas, int x, int y, const std::vector<OsdLine>& lines) {
  for (const OsdLine& line : lines) {
    canvas.box(x, y, int(line.text.size()), 1);
    canvas.text(x, y, line.text, colourOf(line.tone));
    y += canvas.lineStep();
  }
}

}  // namespace

int osdScale(int pictureHeight) { return std::max(1, pictureHeight / 300); }

std::vector<std::string> wrapToColumns(const std::string& text, int columns) {
  columns = std::max(columns, 1);
  std::vector<std::string> lines;
  size_t start = 0;
  while (text.size() - start > size_t(columns)) {
    size_t limit = start + size_t(columns);
    // The last space at which the line can end: one within it, or just after it.
    size_t space = text.rfind(' ', limit);
    if (space == std::string::npos || space <= start) {
      lines.push_back(text.substr(start, size_t(columns)));
      start = limit;
      continue;
    }
    lines.push_back(text.substr(start, space - start));
    start = space + 1;
  }
  lines.push_back(text.substr(start));
  return lines;
}

void drawOnScreenDisplay(const OnScreenDisplay& osd, OnScreenDisplay::TimePoint now, const PictureRect& picture,
                         uint32_t* frame, int pitchBytes) {
  if (picture.width <= 0 || picture.height <= 0) return;
  OsdCanvas canvas(picture, frame, pitchBytes);
  int left = picture.x + canvas.margin() + canvas.padding();
  int columns = canvas.columns();

  drawLines(canvas, left, picture.y + canvas.margin() + canvas.padding(), wrapped(osd.statusLines(), columns));

  OsdLine message = osd.messageAt(now);
  if (!message.text.empty()) {
    std::vector<OsdLine> lines = wrapped({message}, columns);
    int last = picture.y + picture.height - canvas.margin() - canvas.padding() - canvas.cell();
    drawLines(canvas, left, last - int(lines.size() - 1) * canvas.lineStep(), lines);
  }

  std::vector<OsdLine> help;
  for (const std::string& line : osd.helpLines()) help.push_back({line, OsdTone::info});
  help = wrapped(help, columns);
  if (!help.empty()) {
    int widest = 0;
    for (const OsdLine& line : help) widest = std::max(widest, int(line.text.size()));
    int x = picture.x + (picture.width - widest * canvas.cell()) / 2;
    int y = picture.y + (picture.height - int(help.size()) * canvas.lineStep()) / 2 + canvas.padding();
    canvas.box(x, y, widest, int(help.size()));
    for (const OsdLine& line : help) {
      canvas.text(x, y, line.text, osdTextColour);
      y += canvas.lineStep();
    }
  }
}

}  // namespace pc
