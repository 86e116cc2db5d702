#include "hosts/terminal/TerminalPictureEncoder.hpp"

#include <algorithm>
#include <cstring>
#include <thread>

#include "machine/HardwareConstants.hpp"

namespace pc {

namespace {

// The symbols of this many cells are matched by one of chafa's threads.
constexpr int cellsPerThread = 2000;
// The kitty protocol lets the terminal scale the image to its cells, so no more pixels
// are sent than show the picture sharply at a common size.
constexpr int kittyMostWidth = 640;
constexpr int kittyMostHeight = 480;
// A cell where the terminal does not tell its size, for sixel: VT340 and xterm sized.
constexpr CellPixels assumedCell{10, 20};
// Symbols show at most one of the screen's pixels in a cell's part; more cells than one
// a pixel gain nothing (a cell is at least a pixel wide and half a pixel tall of it).
constexpr int symbolMostColumns = 320;
constexpr int symbolMostRows = 240;
// A sixel image five times the screen's size in each direction is as sharp as any.
constexpr int sixelMostWidth = 1600;
constexpr int sixelMostHeight = 1200;

constexpr char kittyDeleteImages[] = "\x1b_Ga=d,d=A,q=2\x1b\\";

// The symbols of a set: thin lines need none of their own, as the picture is scaled to
// the parts of a cell that these show apart (SymbolScaler).
ChafaSymbolMap* symbolsFor(SymbolSet set) {
  int tags = CHAFA_SYMBOL_TAG_SPACE | CHAFA_SYMBOL_TAG_SOLID | CHAFA_SYMBOL_TAG_HALF;
  if (set != SymbolSet::halfBlocks) tags |= CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_QUAD;
  if (set == SymbolSet::sextants) tags |= CHAFA_SYMBOL_TAG_SEXTANT;
  ChafaSymbolMap* symbols = chafa_symbol_map_new();
  chafa_symbol_map_add_by_tags(symbols, ChafaSymbolTags(tags));
  return symbols;
}

// The colours that chafa is given to choose from: none where it writes 24-bit colour.
std::vector<Rgb32> paletteOf(TerminalGraphics graphics) {
  if (graphics.protocol != TerminalProtocol::colours256) return {};
  return graphics.systemColours ? consolePalette() : terminalCubePalette();
}

std::string moveTo(int column, int row) {
  return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

}  // namespace

TerminalPictureEncoder::TerminalPictureEncoder(TerminalGraphics graphics)
    : graphics_(graphics), symbolScaler_(graphics.symbols, paletteOf(graphics)), kitty_(graphics.editsKittyImages) {
  termInfo_ = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
}

TerminalPictureEncoder::~TerminalPictureEncoder() {
  if (canvas_ != nullptr) chafa_canvas_unref(canvas_);
  if (config_ != nullptr) chafa_canvas_config_unref(config_);
  chafa_term_info_unref(termInfo_);
}

PictureRect TerminalPictureEncoder::mostCells(TerminalProtocol protocol, CellPixels cell, int sixelMostWidthTold,
                                              int sixelMostHeightTold) {
  switch (protocol) {
    case TerminalProtocol::symbols:
    case TerminalProtocol::colours256: return {0, 0, symbolMostColumns, symbolMostRows};
    case TerminalProtocol::sixel: {
      CellPixels size = cell.known() ? cell : assumedCell;
      int width = sixelMostWidthTold > 0 ? std::min(sixelMostWidthTold, sixelMostWidth) : sixelMostWidth;
      int height = sixelMostHeightTold > 0 ? std::min(sixelMostHeightTold, sixelMostHeight) : sixelMostHeight;
      return {0, 0, std::max(width / size.width, 1), std::max(height / size.height, 1)};
    }
    case TerminalProtocol::kitty: return {0, 0, kittyMostWidth, kittyMostHeight};
  }
  return {};
}

PictureRect TerminalPictureEncoder::pixelsFor(TerminalProtocol protocol, const PictureRect& cells, CellPixels cell) {
  switch (protocol) {
    case TerminalProtocol::symbols:
    case TerminalProtocol::colours256: return {0, 0, cells.width * symbolCellPixels, cells.height * symbolCellPixels};
    case TerminalProtocol::sixel: {
      CellPixels size = cell.known() ? cell : assumedCell;
      return {0, 0, cells.width * size.width, cells.height * size.height};
    }
    case TerminalProtocol::kitty: {
      CellPixels size = cell.known() ? cell : assumedCell;
      int cellWidth = std::clamp(kittyMostWidth / cells.width, 1, size.width);
      int cellHeight = std::clamp(kittyMostHeight / cells.height, 1, size.height);
      return {0, 0, cells.width * cellWidth, cells.height * cellHeight};
    }
  }
  return {};
}

void TerminalPictureEncoder::prepareCanvas(const PictureRect& cells, CellPixels cell) {
  PictureRect pixels = pixelsFor(graphics_.protocol, cells, cell);
  if (canvas_ != nullptr && cells == canvasCells_ && pixels == canvasPixels_) return;
  if (canvas_ != nullptr) chafa_canvas_unref(canvas_);
  // As many threads as the cells need: one for a small terminal, where more cost more
  // in starting and waking them than they save; more for a large one, half the cores
  // at most, so that conversion never takes the demo's.
  int threads = cells.width * cells.height / cellsPerThread;
  chafa_set_n_threads(std::clamp(threads, 1, std::max(1, int(std::thread::hardware_concurrency()) / 2)));
  ChafaCanvasConfig* config = chafa_canvas_config_new();
  chafa_canvas_config_set_geometry(config, cells.width, cells.height);
  chafa_canvas_config_set_cell_geometry(config, pixels.width / cells.width, pixels.height / cells.height);
  switch (graphics_.protocol) {
    case TerminalProtocol::kitty:
    case TerminalProtocol::sixel:  // drawn without chafa (KittyImage, SixelImage)
    case TerminalProtocol::symbols: break;
    case TerminalProtocol::colours256:
      // The 16 system colours are left out, as terminals give them colours of their own;
      // except on the Linux console, whose 16 are the CGA's, as the DAC's first 16 are.
      // The console has no bright backgrounds (SGR 100-107): 16 foregrounds, 8 behind.
      chafa_canvas_config_set_canvas_mode(
          config, graphics_.systemColours ? CHAFA_CANVAS_MODE_INDEXED_16_8 : CHAFA_CANVAS_MODE_INDEXED_240);
      break;
  }
  ChafaSymbolMap* symbols = symbolsFor(graphics_.symbols);
  chafa_canvas_config_set_symbol_map(config, symbols);
  chafa_symbol_map_unref(symbols);
  // The DAC's colours as they are: no contrast stretch, no dithering.
  chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
  chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
  // chafa's default work: the parts that SymbolScaler gives a cell are matched exactly
  // by the symbols it tries first.
  chafa_canvas_config_set_work_factor(config, 0.5f);
  // Attributes carried from cell to cell within a row; no repeat or skip sequences,
  // which not every terminal knows.
  chafa_canvas_config_set_optimizations(config, CHAFA_OPTIMIZATION_REUSE_ATTRIBUTES);
  canvas_ = chafa_canvas_new(config);
  if (config_ != nullptr) chafa_canvas_config_unref(config_);
  config_ = config;
  canvasCells_ = cells;
  canvasPixels_ = pixels;
  scaled_.assign(size_t(pixels.width) * pixels.height, 0);
  shown_.clear();
  sentRows_.clear();
}

void TerminalPictureEncoder::encode(const ScreenImage& image, const PictureRect& cells, CellPixels cell, bool whole,
                                    std::string& out) {
  if (cells.width <= 0 || cells.height <= 0 || image.width <= 0 || image.height <= 0) return;
  if (graphics_.protocol == TerminalProtocol::sixel || graphics_.protocol == TerminalProtocol::kitty) {
    if (whole || cells != canvasCells_) {
      out += clearing();
      kitty_.forget();  // the clearing deleted every image
    }
    canvasCells_ = cells;
    PictureRect pixels = pixelsFor(graphics_.protocol, cells, cell);
    if (graphics_.protocol == TerminalProtocol::kitty) {
      // An image is placed at the cursor; an edit of the one shown goes anywhere.
      kittyOut_.clear();
      kitty_.encode(image, pixels, cells, kittyOut_);
      if (kitty_.placed()) out += moveTo(cells.x, cells.y);
      out += kittyOut_;
    } else {
      out += moveTo(cells.x, cells.y);
      if (sixel_ == nullptr) sixel_ = std::make_unique<SixelImage>();
      sixel_->encode(image, pixels, out);
    }
    return;
  }
  bool placed = canvas_ != nullptr && cells == canvasCells_;
  prepareCanvas(cells, cell);
  whole = whole || !placed;
  if (whole) out += clearing();
  const int stride = canvasPixels_.width * int(sizeof(uint32_t));
  symbolScaler_.scale(image, cells, scaled_.data());
  // Symbols: each cell is matched on its own pixels, so only the band of rows whose
  // pixels changed is converted again (for a moving sprite, a few rows of the picture).
  const size_t rowPixels = size_t(canvasPixels_.width) * symbolCellPixels;
  int first = 0;
  int last = cells.height - 1;
  if (!whole && shown_.size() == scaled_.size()) {
    auto rowChanged = [&](int row) {
      return std::memcmp(&scaled_[row * rowPixels], &shown_[row * rowPixels], rowPixels * sizeof(uint32_t)) != 0;
    };
    while (first <= last && !rowChanged(first)) ++first;
    while (last >= first && !rowChanged(last)) --last;
  }
  std::swap(shown_, scaled_);
  scaled_.resize(shown_.size());  // allocated once: the next frame is scaled into it
  if (first > last) return;
  ChafaCanvas* band = canvas_;
  if (first != 0 || last != cells.height - 1) {
    chafa_canvas_config_set_geometry(config_, cells.width, last - first + 1);
    band = chafa_canvas_new(config_);
  }
  chafa_canvas_draw_all_pixels(band, CHAFA_PIXEL_BGRA8_UNASSOCIATED,
                               reinterpret_cast<const guint8*>(&shown_[first * rowPixels]), canvasPixels_.width,
                               (last - first + 1) * symbolCellPixels, stride);
  GString* printed = chafa_canvas_print(band, termInfo_);
  appendSymbolRows(printed, cells, first, last, whole, out);
  g_string_free(printed, TRUE);
  if (band != canvas_) chafa_canvas_unref(band);
}

void TerminalPictureEncoder::appendSymbolRows(const GString* printed, const PictureRect& cells, int first, int last,
                                              bool whole, std::string& out) {
  // chafa prints the rows one a line, each setting its own attributes.
  std::string_view text(printed->str, printed->len);
  sentRows_.resize(size_t(cells.height));
  for (int row = first; row <= last; ++row) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    std::string& sent = sentRows_[size_t(row)];
    if (!whole && sent == line) continue;
    sent.assign(line);
    out += moveTo(cells.x, cells.y + row);
    out += "\x1b[0m";
    out += line;
  }
  out += "\x1b[0m";
}

std::string TerminalPictureEncoder::clearing() const {
  std::string out = "\x1b[0m\x1b[2J\x1b[?25l";
  if (graphics_.protocol == TerminalProtocol::kitty) out += kittyDeleteImages;
  return out;
}

}  // namespace pc
