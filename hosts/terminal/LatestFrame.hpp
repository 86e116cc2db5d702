#pragma once
// The hand-over of frames from the demo's thread to a thread that sends them on at the
// pace its receiver takes them: one frame waits at most, and a newer frame replaces
// the one still waiting (which is dropped), so the sender never waits for the receiver
// and what arrives is always the newest picture. Frames are swapped in and out, not
// copied, so that their buffers are reused once both sides have one.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <utility>

namespace pc {

template <typename Frame>
class LatestFrame {
 public:
  // Hands the frame over; frame is left holding a spent buffer to draw the next one in.
  void offer(Frame& frame) {
    {
      std::lock_guard lock(mutex_);
      if (closed_) return;
      std::swap(waiting_, frame);
      if (hasWaiting_) ++dropped_;
      hasWaiting_ = true;
    }
    ready_.notify_one();
  }

  // Waits for a frame and swaps it into frame; false once closed (a frame still waiting
  // then is dropped).
  bool take(Frame& frame) {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return hasWaiting_ || closed_; });
    if (closed_) return false;
    std::swap(waiting_, frame);
    hasWaiting_ = false;
    return true;
  }

  // Drops a waiting frame, if any.
  void discard() {
    std::lock_guard lock(mutex_);
    if (hasWaiting_) ++dropped_;
    hasWaiting_ = false;
  }

  // Ends the hand-over: take() returns false from now on, and offer() does nothing.
  void close() {
    {
      std::lock_guard lock(mutex_);
      closed_ = true;
    }
    ready_.notify_all();
  }

  // Frames replaced or discarded before they were taken.
  uint64_t dropped() const {
    std::lock_guard lock(mutex_);
    return dropped_;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable ready_;
  Frame waiting_{};
  bool hasWaiting_ = false;
  bool closed_ = false;
  uint64_t dropped_ = 0;
};

}  // namespace pc
