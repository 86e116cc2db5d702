#pragma once
// The encoder of a recording on a thread of its own, so that the demo never waits for
// it. Frames are handed over through a fixed ring of slots (bounded memory: slotCount
// screens of about 70 KB): the demo's thread copies the screen into a free slot and
// moves on; the encoder draws and encodes it and frees the slot.
//
// When every slot is full (the encoder has fallen behind), an interactive run's frame
// is refused: the recorder keeps it due and offers it again later with the latest
// screen, so changes merge into fewer frames while the demo keeps its speed. A scripted
// run waits for a slot instead, since its clock is virtual and its recording must not
// depend on how fast the machine is. The encoder's thread runs at a lower priority
// (nice 10) than the demo's, so that on a busy machine the demo keeps its speed.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "hosts/recording/GifEncoder.hpp"
#include "hosts/recording/ScreenRecorder.hpp"

namespace pc {

class EncoderThread : public FrameSink {
 public:
  enum class WhenFull { refuse, wait };
  static constexpr size_t slotCount = 16;
  static constexpr int encoderNiceness = 10;

  EncoderThread(RecordingSize size, uint64_t startUs, GifEncoder::Output output, WhenFull whenFull,
                size_t holdBytes = GifEncoder::defaultHoldBytes);
  // Finishes the GIF if finish() was not called (at the last offered frame's start).
  ~EncoderThread() override;
  EncoderThread(const EncoderThread&) = delete;
  EncoderThread& operator=(const EncoderThread&) = delete;

  bool offer(const ScreenCopy& screen, uint64_t startUs) override;
  void setWhenFull(WhenFull whenFull) { whenFull_ = whenFull; }
  // Waits until the encoder has taken every frame and written the GIF's end, the last
  // frame lasting until endUs. False with the reason in error when anything failed.
  bool finish(uint64_t endUs, std::string& error);

 private:
  struct Slot {
    ScreenCopy screen;
    uint64_t startUs = 0;
  };
  static constexpr uint64_t finishingBit = uint64_t(1) << 63;

  void run();

  std::unique_ptr<Slot[]> slots_;
  WhenFull whenFull_;
  // The count of slots filled by the demo's thread, with finishingBit once it has
  // handed over the last; and the count emptied by the encoder.
  std::atomic<uint64_t> posted_{0};
  std::atomic<uint64_t> taken_{0};
  uint64_t lastStartUs_ = 0;
  uint64_t endUs_ = 0;
  GifEncoder encoder_;
  bool finished_ = false;
  bool succeeded_ = false;
  std::thread thread_;
};

}  // namespace pc
