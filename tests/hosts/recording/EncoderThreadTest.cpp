// The encoder's thread and its hand-over: frames offered while the encoder is stuck fill
// the ring and are then refused (an interactive run never waits), every frame taken is
// in the GIF, and a scripted run's offer waits for a slot instead of refusing.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "hosts/recording/EncoderThread.hpp"
#include "tests/support/GifReading.hpp"
#include "tests/support/Waiting.hpp"

namespace {

using namespace std::chrono_literals;

// An output that blocks until it is opened, as a disk that stalls would. The encoders
// hold back no bytes, so that the first frame's write is the one that sticks.
struct StuckOutput {
  std::atomic<bool> open{false};
  std::vector<uint8_t> bytes;
  pc::GifEncoder::Output output() {
    return [this](const uint8_t* data, size_t count) {
      pctest::eventually([this] { return open.load(); }, 60s, 1ms);
      bytes.insert(bytes.end(), data, data + count);
      return true;
    };
  }
};

pc::ScreenCopy screenNumber(int k) {
  pc::ScreenCopy screen;
  screen.mode = pc::graphicsMode;
  screen.dac = pc::defaultPalette();
  screen.pixels[size_t(k)] = 15;
  return screen;
}

TEST(EncoderThreadTest, AStuckEncoderFillsTheRingAndThenRefusesFrames) {
  StuckOutput stuck;
  pc::EncoderThread encoder({}, 0, stuck.output(), pc::EncoderThread::WhenFull::refuse, 0);
  int taken = 0;
  int refused = 0;
  uint64_t lastTakenUs = 0;
  for (int k = 0; k < 100; ++k) {
    if (encoder.offer(screenNumber(k), uint64_t(k) * 20000)) {
      ++taken;
      lastTakenUs = uint64_t(k) * 20000;
    } else {
      ++refused;
    }
  }
  // The ring's slots, and at most the few frames that the encoder took before it
  // stuck on its first write.
  EXPECT_GE(taken, int(pc::EncoderThread::slotCount));
  EXPECT_LE(taken, int(pc::EncoderThread::slotCount) + 3);
  EXPECT_EQ(taken + refused, 100);
  stuck.open = true;
  std::string error;
  ASSERT_TRUE(encoder.finish(lastTakenUs + 20000, error)) << error;
  pctest::Gif gif = pctest::readGif(stuck.bytes);
  ASSERT_EQ(gif.error, "");
  EXPECT_EQ(int(gif.frames.size()), taken);
  EXPECT_EQ(gif.totalCs(), int(lastTakenUs / 10000) + 2);
}

TEST(EncoderThreadTest, AWaitingOfferGetsThroughOnceTheEncoderMovesOn) {
  StuckOutput stuck;
  pc::EncoderThread encoder({}, 0, stuck.output(), pc::EncoderThread::WhenFull::wait, 0);
  // Opened once an offer must wait: the ring is full and the encoder stuck on a frame
  // taken out of it.
  std::atomic<int> offering{0};
  std::thread opener([&] {
    pctest::eventually([&] { return offering.load() > int(pc::EncoderThread::slotCount) + 1; });
    stuck.open = true;
  });
  for (int k = 0; k < 40; ++k) {
    offering = k + 1;
    ASSERT_TRUE(encoder.offer(screenNumber(k), uint64_t(k) * 20000));
  }
  opener.join();
  std::string error;
  ASSERT_TRUE(encoder.finish(40 * 20000, error)) << error;
  pctest::Gif gif = pctest::readGif(stuck.bytes);
  ASSERT_EQ(gif.error, "");
  EXPECT_EQ(gif.frames.size(), 40u);
}

}  // namespace
