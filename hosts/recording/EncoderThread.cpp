/*
 * Passes screens from one producing thread to one encoding thread through a ring indexed by two
 * growing counters, whose difference is the number of full slots. A slot is written before posted_
 * publishes it and read before taken_ gives it back; these release stores, paired with acquire
 * loads, are what guards its contents. offer() and finish() belong on the same thread, and no
 * offer() may follow finish().
 */
#include "hosts/recording/EncoderThread.hpp"

#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

namespace pc {

EncoderThread::EncoderThread(RecordingSize size, uint64_t startUs, GifEncoder::Output output, WhenFull whenFull,
                             size_t holdBytes)
    : slots_(std::make_unique<Slot[]>(slotCount)),
      whenFull_(whenFull),
      lastStartUs_(startUs),
      encoder_(size, startUs, std::move(output), holdBytes) {
  // Signals are the demo's thread's business: the encoder's thread starts with them
  // blocked.
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &previous);
  // Started last, once the members that run() uses are built.
  thread_ = std::thread([this] { run(); });
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

EncoderThread::~EncoderThread() {
  std::string ignored;
  if (!finished_) finish(lastStartUs_, ignored);
}

bool EncoderThread::offer(const ScreenCopy& screen, uint64_t startUs) {
  uint64_t posted = posted_.load(std::memory_order_relaxed);
  for (;;) {
    uint64_t taken = taken_.load(std::memory_order_acquire);
    // With 20 posted and 4 taken the ring is full: slot 20 % 16 = 4 is the one the encoder may
    // still be reading.
    if (posted - taken < slotCount) break;
    if (whenFull_ == WhenFull::refuse) return false;
    taken_.wait(taken, std::memory_order_acquire);
  }
  Slot& slot = slots_[posted % slotCount];
  slot.screen = screen;
  slot.startUs = startUs;
  lastStartUs_ = startUs;
  posted_.store(posted + 1, std::memory_order_release);
  posted_.notify_one();
  return true;
}

bool EncoderThread::finish(uint64_t endUs, std::string& error) {
  if (!finished_) {
    finished_ = true;
    endUs_ = endUs;
    // The bit leaves the count below it intact, so run() still empties the remaining slots before
    // it returns.
    posted_.fetch_or(finishingBit, std::memory_order_release);
    posted_.notify_one();
    thread_.join();
    // After the join, encoder_ is used by this thread alone.
    succeeded_ = encoder_.finish(endUs_);
  }
  if (!succeeded_) error = encoder_.error();
  return succeeded_;
}

void EncoderThread::run() {
  // On a busy machine the demo comes first: the encoder can fall behind safely.
  setpriority(PRIO_PROCESS, id_t(gettid()), encoderNiceness);
  uint64_t taken = 0;
  for (;;) {
    uint64_t posted = posted_.load(std::memory_order_acquire);
    if ((posted & ~finishingBit) == taken) {
      if ((posted & finishingBit) != 0) return;
      posted_.wait(posted, std::memory_order_acquire);
      continue;
    }
    const Slot& slot = slots_[taken % slotCount];
    encoder_.add(slot.screen, slot.startUs);
    taken_.store(++taken, std::memory_order_release);
    taken_.notify_one();
  }
}

}  // namespace pc
