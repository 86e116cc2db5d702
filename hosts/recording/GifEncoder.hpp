#pragma once
// Turns the frames of a recording into an animated GIF, looping forever, as small as
// lossless encoding makes it. Every frame is exact: each pixel the colour that the
// machine shows, the DAC of that moment with each component widened to 8 bits as in
// snapshots.
//
// The global colour table holds the first frame's colours, the most used first, and
// the colours that later frames bring, in as few entries as hold them. After the first,
// a frame stores only the rectangle that changed since the frame before, and of the
// ways to store it the one that takes the fewest bytes: the pixels that did not change
// transparent or kept, and the indices those of the global table (with the frame's new
// colours added to it) or of a local table of just the colours the rectangle needs,
// the most used first. The LZW codes start at the smallest size that holds the indices
// used.
//
// Since the global table comes first in the file, the file's first bytes (up to
// defaultHoldBytes) are held in memory while colours are added; from then on (or at the
// end) the table is fixed and written out with them, and a frame with colours that it
// lacks takes a local table.
//
// Delays come from the frames' start times, in hundredths of a second counted from the
// recording's start, each frame's delay the difference of the rounded times of its own
// start and the next one's: the rounding is carried forward, never added up, so the
// GIF lasts the recording's time to within 5 ms. A last frame shorter than 20 ms is
// merged into the one before it (a GIF would show it for 100 ms).
//
// Frames are held back by two, since a frame's delay is known only once the next one
// has started and proven to last.

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "hosts/recording/GifWriter.hpp"
#include "hosts/recording/IndexedImage.hpp"
#include "hosts/recording/LzwEncoder.hpp"

namespace pc {

struct RecordingSize {
  int width = screenWidth;
  int height = screenHeight;
};

// The size of a recording the user starts (Ctrl+Shift+F5 in the window and the
// terminal, Record GIF in the page): 4:3, as the PC's monitor showed the screen.
inline constexpr RecordingSize userRecordingSize{640, 480};

class GifEncoder {
 public:
  // Receives the GIF's bytes in order; false stops the encoding with a write error.
  using Output = std::function<bool(const uint8_t* bytes, size_t count)>;

  static constexpr size_t defaultHoldBytes = 64 << 10;

  GifEncoder(RecordingSize size, uint64_t startUs, Output output, size_t holdBytes = defaultHoldBytes);
  GifEncoder(const GifEncoder&) = delete;
  GifEncoder& operator=(const GifEncoder&) = delete;

  // Frames in order of their start times, the first at the recording's start.
  void add(const ScreenCopy& screen, uint64_t startUs);
  // Writes the held frames, the last lasting until endUs, and the GIF's end. False with
  // the reason in error() when anything failed.
  bool finish(uint64_t endUs);
  const std::string& error() const { return error_; }
  // The bytes of the GIF encoded so far, held or handed to the output.
  uint64_t bytesEncoded() const { return bytesEncoded_; }

  // The hundredths of a second from the start to the moment, rounded to the nearest.
  static uint64_t centisecondsAt(uint64_t sinceStartUs) { return (sinceStartUs + 5000) / 10000; }

 private:
  using DacColours = std::array<uint32_t, 256>;  // each DAC entry as 0xRRGGBB
  struct Frame {
    IndexedImage image;
    DacColours colours{};
    uint64_t startUs = 0;
  };
  // One way of storing a frame's rectangle.
  struct Stored {
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> data;
    ColourTable localTable;
    bool local = false;
    ColourTable addedColours;  // to the global table
    int transparentIndex = -1;
    int minCodeSize = 2;
    size_t bytes = SIZE_MAX;
  };
  struct Rectangle {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
  };

  void write(Frame& frame, uint64_t untilUs);
  void writeOnce(const Frame& frame, uint16_t delay);
  void writeFirst(const Frame& frame, uint16_t delay);
  Rectangle changedRectangle(const Frame& frame) const;
  void tryStoring(const Frame& frame, const Rectangle& rectangle, bool keepUnchanged, Stored& best);
  void encodeCandidate(const Frame& frame, const Rectangle& rectangle, bool keepUnchanged,
                       const std::array<int, 256>& tableIndexOf, int transparentIndex, size_t tableBytes, Stored& best);
  void emit();
  void fixGlobalTable();
  void fail(const std::string& reason);

  RecordingSize size_;
  uint64_t startUs_;
  Output output_;
  std::deque<Frame> held_;
  bool anyWritten_ = false;
  std::vector<uint32_t> shown_;  // what a viewer sees before the next frame, 0xRRGGBB
  ColourTable globalTable_;
  std::unordered_map<uint32_t, int> globalIndexOf_;
  LzwEncoder lzw_;
  Stored candidate_;
  Stored best_;
  size_t holdBytes_;
  bool globalFixed_ = false;
  std::vector<uint8_t> bytes_;  // the blocks waiting for the output
  size_t pendingCounted_ = 0;   // of bytes_, counted in bytesEncoded_
  uint64_t bytesEncoded_ = 0;
  std::string error_;
};

}  // namespace pc
