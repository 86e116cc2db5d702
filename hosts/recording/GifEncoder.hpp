#pragma once
// Turns the frames of a recording into an animated GIF with cgif, looping forever.
// Every frame is exact: each pixel the palette index that the machine shows, the colour
// table the DAC of that moment with each component widened to 8 bits as in snapshots.
// The first frame's DAC is the global colour table; a frame whose DAC differs from it
// carries a local table (so palette cycling is recorded exactly). After the first, a
// frame stores only the rectangle that changed since the frame before, with the pixels
// in it that did not change transparent (an index that no changed pixel uses; with all
// 256 in use the rectangle is stored whole).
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

#include "hosts/recording/IndexedImage.hpp"

struct st_gif;

namespace pc {

struct RecordingSize {
  int width = screenWidth;
  int height = screenHeight;
};

class GifEncoder {
 public:
  // Receives the GIF's bytes in order; false stops the encoding with a write error.
  using Output = std::function<bool(const uint8_t* bytes, size_t count)>;

  GifEncoder(RecordingSize size, uint64_t startUs, Output output);
  ~GifEncoder();
  GifEncoder(const GifEncoder&) = delete;
  GifEncoder& operator=(const GifEncoder&) = delete;

  // Frames in order of their start times, the first at the recording's start.
  void add(const ScreenCopy& screen, uint64_t startUs);
  // Writes the held frames, the last lasting until endUs, and the GIF's end. False with
  // the reason in error() when anything failed.
  bool finish(uint64_t endUs);
  const std::string& error() const { return error_; }

  // The hundredths of a second from the start to the moment, rounded to the nearest.
  static uint64_t centisecondsAt(uint64_t sinceStartUs) { return (sinceStartUs + 5000) / 10000; }

 private:
  struct Frame {
    IndexedImage image;
    std::array<uint8_t, 768> palette{};
    uint64_t startUs = 0;
  };

  void write(Frame& frame, uint64_t untilUs);
  void writeOnce(Frame& frame, uint16_t delay);
  void fail(const std::string& reason);
  static int writeToOutput(void* context, const uint8_t* bytes, size_t count);

  RecordingSize size_;
  uint64_t startUs_;
  Output output_;
  bool outputFailed_ = false;
  st_gif* gif_ = nullptr;
  std::deque<Frame> held_;
  Frame shown_;  // the last frame written: what a viewer sees before the next
  bool anyWritten_ = false;
  std::array<uint8_t, 768> globalPalette_{};
  std::vector<uint8_t> data_;  // the frame as cgif takes it
  std::string error_;
};

}  // namespace pc
