#include "hosts/recording/GifEncoder.hpp"

#include <algorithm>
#include <utility>

#include "hosts/common/ScreenImage.hpp"
#include "hosts/recording/ScreenRecorder.hpp"

namespace pc {

namespace {

constexpr uint64_t longestDelay = 0xFFFF;  // hundredths of a second in a GIF's delay field

uint32_t widenedColour(const DacEntry& entry) {
  return uint32_t(widenDacComponent(entry.red)) << 16 | uint32_t(widenDacComponent(entry.green)) << 8 |
         widenDacComponent(entry.blue);
}

// What a frame's LZW data takes in the file: the data in sub-blocks of 255 bytes, each
// with its length, and the end block.
size_t storedBytes(size_t dataBytes) { return dataBytes + (dataBytes + 254) / 255 + 1; }

// Colours and how often they occur, the most used first (ties in colour order, so
// that the same frames always give the same file).
std::vector<std::pair<uint32_t, uint64_t>> byUse(const std::unordered_map<uint32_t, uint64_t>& counts) {
  std::vector<std::pair<uint32_t, uint64_t>> colours(counts.begin(), counts.end());
  std::sort(colours.begin(), colours.end(), [](const auto& a, const auto& b) {
    return a.second != b.second ? a.second > b.second : a.first < b.first;
  });
  return colours;
}

}  // namespace

GifEncoder::GifEncoder(RecordingSize size, uint64_t startUs, Output output, size_t holdBytes)
    : size_(size), startUs_(startUs), output_(std::move(output)), holdBytes_(holdBytes) {}

void GifEncoder::add(const ScreenCopy& screen, uint64_t startUs) {
  Frame& frame = held_.emplace_back();
  drawIndexed(screen, size_.width, size_.height, frame.image);
  for (int i = 0; i < 256; ++i) frame.colours[i] = widenedColour(screen.dac[i]);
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
  if (!anyWritten_) {
    fail("no frame was recorded");
    return false;
  }
  writeGifTrailer(bytes_);
  fixGlobalTable();
  emit();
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

void GifEncoder::writeOnce(const Frame& frame, uint16_t delay) {
  if (!error_.empty()) return;
  if (!anyWritten_) {
    writeFirst(frame, delay);
  } else {
    Rectangle rectangle = changedRectangle(frame);
    best_.bytes = SIZE_MAX;
    tryStoring(frame, rectangle, false, best_);
    tryStoring(frame, rectangle, true, best_);
    GifImage image{rectangle.left,         rectangle.top,
                   rectangle.width,        rectangle.height,
                   best_.minCodeSize,      best_.local ? &best_.localTable : nullptr,
                   best_.transparentIndex, delay};
    writeGifImage(image, best_.data, bytes_);
    if (!best_.local) {
      for (uint32_t colour : best_.addedColours) {
        globalIndexOf_[colour] = int(globalTable_.size());
        globalTable_.push_back(colour);
      }
    }
  }
  const std::vector<uint8_t>& pixels = frame.image.pixels;
  shown_.resize(pixels.size());
  for (size_t i = 0; i < pixels.size(); ++i) shown_[i] = frame.colours[pixels[i]];
  anyWritten_ = true;
  emit();
}

void GifEncoder::writeFirst(const Frame& frame, uint16_t delay) {
  const std::vector<uint8_t>& pixels = frame.image.pixels;
  std::array<uint64_t, 256> uses{};
  for (uint8_t index : pixels) ++uses[index];
  std::unordered_map<uint32_t, uint64_t> counts;
  for (int i = 0; i < 256; ++i) {
    if (uses[i] > 0) counts[frame.colours[i]] += uses[i];
  }
  globalTable_.clear();
  globalIndexOf_.clear();
  for (const auto& [colour, count] : byUse(counts)) {
    globalIndexOf_[colour] = int(globalTable_.size());
    globalTable_.push_back(colour);
  }
  std::array<uint8_t, 256> tableIndexOf{};
  for (int i = 0; i < 256; ++i) {
    if (uses[i] > 0) tableIndexOf[i] = uint8_t(globalIndexOf_[frame.colours[i]]);
  }
  best_.pixels.resize(pixels.size());
  for (size_t i = 0; i < pixels.size(); ++i) best_.pixels[i] = tableIndexOf[pixels[i]];
  int minCodeSize = minCodeSizeFor(int(globalTable_.size()));
  best_.data.clear();
  lzw_.encode(best_.pixels.data(), best_.pixels.size(), minCodeSize, best_.data);
  GifImage image{0, 0, size_.width, size_.height, minCodeSize, nullptr, -1, delay};
  writeGifImage(image, best_.data, bytes_);
}

GifEncoder::Rectangle GifEncoder::changedRectangle(const Frame& frame) const {
  const int width = size_.width;
  const std::vector<uint8_t>& pixels = frame.image.pixels;
  int left = width, right = -1, top = -1, bottom = -1;
  for (int y = 0; y < size_.height; ++y) {
    const uint8_t* row = &pixels[size_t(y) * width];
    const uint32_t* before = &shown_[size_t(y) * width];
    int first = 0;
    while (first < width && frame.colours[row[first]] == before[first]) ++first;
    if (first == width) continue;
    int last = width - 1;
    while (frame.colours[row[last]] == before[last]) --last;
    if (top < 0) top = y;
    bottom = y;
    left = std::min(left, first);
    right = std::max(right, last);
  }
  // A frame that changes nothing still takes one pixel, left as it was.
  if (top < 0) return {0, 0, 1, 1};
  return {left, top, right - left + 1, bottom - top + 1};
}

// Stores the rectangle with the pixels that did not change kept or transparent, in
// the global table where it holds the colours and in a local one, keeping the
// smallest in best.
void GifEncoder::tryStoring(const Frame& frame, const Rectangle& rectangle, bool keepUnchanged, Stored& best) {
  // keepUnchanged false: unchanged pixels transparent; that needs an unchanged pixel.
  std::array<uint64_t, 256> uses{};
  uint64_t unchanged = 0;
  const std::vector<uint8_t>& pixels = frame.image.pixels;
  for (int y = rectangle.top; y < rectangle.top + rectangle.height; ++y) {
    size_t at = size_t(y) * size_.width + rectangle.left;
    for (int x = 0; x < rectangle.width; ++x, ++at) {
      uint8_t index = pixels[at];
      if (!keepUnchanged && frame.colours[index] == shown_[at]) {
        ++unchanged;
      } else {
        ++uses[index];
      }
    }
  }
  bool transparent = !keepUnchanged;
  if (transparent && unchanged == 0) return;

  // Global: every colour used in the table, those it lacks added while it can grow;
  // the transparent index the first that the colours leave free.
  std::array<int, 256> tableIndexOf{};
  std::array<bool, 256> taken{};
  candidate_.addedColours.clear();
  bool inGlobal = true;
  for (int i = 0; i < 256 && inGlobal; ++i) {
    if (uses[i] == 0) continue;
    uint32_t colour = frame.colours[i];
    auto found = globalIndexOf_.find(colour);
    int index = 0;
    if (found != globalIndexOf_.end()) {
      index = found->second;
    } else {
      auto added = std::find(candidate_.addedColours.begin(), candidate_.addedColours.end(), colour);
      index = int(globalTable_.size() + size_t(added - candidate_.addedColours.begin()));
      if (added == candidate_.addedColours.end()) candidate_.addedColours.push_back(colour);
      inGlobal = !globalFixed_ && index < 256;
    }
    tableIndexOf[i] = index;
    if (inGlobal) taken[size_t(index)] = true;
  }
  if (inGlobal) {
    int transparentIndex = -1;
    // The transparent index need not be in the table (it is never looked up): the
    // first that the colours leave free.
    if (transparent) {
      for (int i = 0; i < 256 && transparentIndex < 0; ++i) {
        if (!taken[size_t(i)]) transparentIndex = i;
      }
    }
    if (!transparent || transparentIndex >= 0) {
      candidate_.local = false;
      // No table bytes: the entries that the global table grows by serve every later
      // frame too.
      encodeCandidate(frame, rectangle, keepUnchanged, tableIndexOf, transparentIndex, 0, best);
    }
  }

  // Local: the colours used, the transparent index after them (in the table's padding
  // or past its end).
  std::unordered_map<uint32_t, uint64_t> counts;
  for (int i = 0; i < 256; ++i) {
    if (uses[i] > 0) counts[frame.colours[i]] += uses[i];
  }
  if (counts.size() + (transparent ? 1 : 0) > 256) return;
  candidate_.localTable.clear();
  std::unordered_map<uint32_t, int> localIndexOf;
  for (const auto& [colour, count] : byUse(counts)) {
    localIndexOf[colour] = int(candidate_.localTable.size());
    candidate_.localTable.push_back(colour);
  }
  int transparentIndex = transparent ? int(candidate_.localTable.size()) : -1;
  for (int i = 0; i < 256; ++i) {
    if (uses[i] > 0) tableIndexOf[i] = localIndexOf[frame.colours[i]];
  }
  candidate_.local = true;
  encodeCandidate(frame, rectangle, keepUnchanged, tableIndexOf, transparentIndex,
                  3 * size_t(tableEntriesFor(int(candidate_.localTable.size()))), best);
}

// The rectangle in the table indices given, kept in best if it takes fewer bytes: its
// LZW data in sub-blocks, and tableBytes for its own colour table.
void GifEncoder::encodeCandidate(const Frame& frame, const Rectangle& rectangle, bool keepUnchanged,
                                 const std::array<int, 256>& tableIndexOf, int transparentIndex, size_t tableBytes,
                                 Stored& best) {
  Stored& stored = candidate_;
  stored.pixels.resize(size_t(rectangle.width) * rectangle.height);
  const std::vector<uint8_t>& pixels = frame.image.pixels;
  int highest = std::max(transparentIndex, 0);
  uint8_t* target = stored.pixels.data();
  for (int y = rectangle.top; y < rectangle.top + rectangle.height; ++y) {
    size_t at = size_t(y) * size_.width + rectangle.left;
    for (int x = 0; x < rectangle.width; ++x, ++at) {
      uint8_t index = pixels[at];
      int value = !keepUnchanged && frame.colours[index] == shown_[at] ? transparentIndex : tableIndexOf[index];
      highest = std::max(highest, value);
      *target++ = uint8_t(value);
    }
  }
  stored.transparentIndex = transparentIndex;
  stored.minCodeSize = minCodeSizeFor(highest + 1);
  stored.data.clear();
  lzw_.encode(stored.pixels.data(), stored.pixels.size(), stored.minCodeSize, stored.data);
  stored.bytes = storedBytes(stored.data.size()) + tableBytes;
  if (stored.bytes < best.bytes) std::swap(stored, best);
}

void GifEncoder::emit() {
  bytesEncoded_ += bytes_.size() - pendingCounted_;
  pendingCounted_ = bytes_.size();
  if (!globalFixed_ && bytes_.size() >= holdBytes_) fixGlobalTable();
  if (!globalFixed_ || bytes_.empty()) return;
  if (error_.empty() && !output_(bytes_.data(), bytes_.size())) fail("writing failed");
  bytes_.clear();
  pendingCounted_ = 0;
}

void GifEncoder::fixGlobalTable() {
  if (globalFixed_) return;
  globalFixed_ = true;
  std::vector<uint8_t> header;
  writeGifHeader(size_.width, size_.height, globalTable_, header);
  bytesEncoded_ += header.size();
  bytes_.insert(bytes_.begin(), header.begin(), header.end());
  pendingCounted_ += header.size();
}

void GifEncoder::fail(const std::string& reason) {
  if (error_.empty()) error_ = reason;
}

}  // namespace pc
