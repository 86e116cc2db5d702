#include "hosts/recording/GifEncoder.hpp"

#include <cgif.h>

#include <algorithm>

#include "hosts/common/ScreenImage.hpp"
#include "hosts/recording/ScreenRecorder.hpp"

namespace pc {

namespace {

constexpr uint64_t longestDelay = 0xFFFF;  // hundredths of a second in a GIF's delay field

std::array<uint8_t, 768> paletteOf(const DacTable& dac) {
  std::array<uint8_t, 768> palette;
  for (int i = 0; i < 256; ++i) {
    palette[3 * i] = widenDacComponent(dac[i].red);
    palette[3 * i + 1] = widenDacComponent(dac[i].green);
    palette[3 * i + 2] = widenDacComponent(dac[i].blue);
  }
  return palette;
}

std::array<uint32_t, 256> coloursOf(const std::array<uint8_t, 768>& palette) {
  std::array<uint32_t, 256> colours;
  for (int i = 0; i < 256; ++i) {
    colours[i] = uint32_t(palette[3 * i]) << 16 | uint32_t(palette[3 * i + 1]) << 8 | palette[3 * i + 2];
  }
  return colours;
}

}  // namespace

int GifEncoder::writeToOutput(void* context, const uint8_t* bytes, size_t count) {
  auto* encoder = static_cast<GifEncoder*>(context);
  if (encoder->output_(bytes, count)) return 0;
  encoder->outputFailed_ = true;
  return -1;
}

GifEncoder::GifEncoder(RecordingSize size, uint64_t startUs, Output output)
    : size_(size), startUs_(startUs), output_(std::move(output)) {}

GifEncoder::~GifEncoder() {
  if (gif_ != nullptr) cgif_close(gif_);
}

void GifEncoder::add(const ScreenCopy& screen, uint64_t startUs) {
  Frame& frame = held_.emplace_back();
  drawIndexed(screen, size_.width, size_.height, frame.image);
  frame.palette = paletteOf(screen.dac);
  frame.startUs = startUs;
  // The frame before the newest has lasted long enough not to be merged at the end.
  if (held_.size() == 3) {
    write(held_[0], held_[1].startUs);
    held_.pop_front();
  }
}

bool GifEncoder::finish(uint64_t endUs) {
  if (held_.size() == 2 && endUs - held_[1].startUs < ScreenRecorder::shortestFrameUs) held_.pop_back();
  for (size_t i = 0; i < held_.size(); ++i) {
    write(held_[i], i + 1 < held_.size() ? held_[i + 1].startUs : endUs);
  }
  held_.clear();
  if (gif_ == nullptr) {
    fail("no frame was recorded");
    return false;
  }
  int closed = cgif_close(gif_);
  gif_ = nullptr;
  if (closed != CGIF_OK) {
    fail(closed == CGIF_EWRITE || closed == CGIF_ECLOSE ? "writing failed" : "the GIF encoder failed");
  }
  return error_.empty();
}

void GifEncoder::write(Frame& frame, uint64_t untilUs) {
  uint64_t from = centisecondsAt(frame.startUs - startUs_);
  uint64_t until = centisecondsAt(std::max(untilUs, frame.startUs) - startUs_);
  uint64_t delay = until - from;
  // A frame longer than a delay can say is repeated; the repeats change no pixel.
  while (delay > longestDelay) {
    writeOnce(frame, uint16_t(longestDelay));
    delay -= longestDelay;
  }
  writeOnce(frame, uint16_t(delay));
}

void GifEncoder::writeOnce(Frame& frame, uint16_t delay) {
  if (!error_.empty()) return;
  if (gif_ == nullptr) {
    globalPalette_ = frame.palette;
    CGIF_Config config{};
    config.pGlobalPalette = globalPalette_.data();
    config.numGlobalPaletteEntries = 256;
    config.attrFlags = CGIF_ATTR_IS_ANIMATED;
    config.width = uint16_t(size_.width);
    config.height = uint16_t(size_.height);
    config.numLoops = CGIF_INFINITE_LOOP;
    config.pWriteFn = writeToOutput;
    config.pContext = this;
    gif_ = cgif_newgif(&config);
    if (gif_ == nullptr) {
      fail("the GIF encoder failed to start");
      return;
    }
  }
  CGIF_FrameConfig config{};
  config.delay = delay;
  data_ = frame.image.pixels;
  if (frame.palette != globalPalette_) {
    config.attrFlags |= CGIF_FRAME_ATTR_USE_LOCAL_TABLE;
    config.pLocalPalette = frame.palette.data();
    config.numLocalPaletteEntries = 256;
  }
  if (anyWritten_) {
    // cgif cuts the frame to the rectangle that differs from the frame before, where
    // pixels of the transparent index count as unchanged; it finds no transparent
    // index of its own in a full 256-entry table, so the unchanged pixels are marked
    // here, in colour (a new table can show an unchanged colour by another index).
    config.genFlags = CGIF_FRAME_GEN_USE_DIFF_WINDOW;
    const std::array<uint32_t, 256> now = coloursOf(frame.palette);
    const std::array<uint32_t, 256> before = coloursOf(shown_.palette);
    std::array<bool, 256> usedByChange{};
    const std::vector<uint8_t>& shownPixels = shown_.image.pixels;
    for (size_t i = 0; i < data_.size(); ++i) {
      if (now[data_[i]] != before[shownPixels[i]]) usedByChange[data_[i]] = true;
    }
    auto unused = std::find(usedByChange.begin(), usedByChange.end(), false);
    if (unused != usedByChange.end()) {
      uint8_t transparent = uint8_t(unused - usedByChange.begin());
      for (size_t i = 0; i < data_.size(); ++i) {
        if (now[data_[i]] == before[shownPixels[i]]) data_[i] = transparent;
      }
      config.attrFlags |= CGIF_FRAME_ATTR_HAS_SET_TRANS;
      config.transIndex = transparent;
    }
  }
  config.pImageData = data_.data();
  int added = cgif_addframe(gif_, &config);
  if (added != CGIF_OK) {
    fail(added == CGIF_EWRITE ? "writing failed" : "the GIF encoder failed");
    return;
  }
  if (&shown_ != &frame) {
    shown_.image = frame.image;
    shown_.palette = frame.palette;
  }
  anyWritten_ = true;
}

void GifEncoder::fail(const std::string& reason) {
  if (error_.empty()) error_ = outputFailed_ ? "writing failed" : reason;
}

}  // namespace pc
