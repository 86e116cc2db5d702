/*
 * Checks a one-frame handover between a sender and a taker: offer replaces a waiting frame, take
 * blocks until there is a frame or the close, and dropped counts frames that nobody took. Frames
 * change hands by swapping buffers, so an offer also alters the sender's own variable.
 */
#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <vector>

#include "hosts/terminal/LatestFrame.hpp"

namespace {

using Frame = std::vector<int>;

TEST(LatestFrameTest, TheNewestFrameReplacesTheOneWaiting) {
  pc::LatestFrame<Frame> frames;
  for (int number = 1; number <= 3; ++number) {
    Frame frame{number};
    frames.offer(frame);
  }
  Frame taken;
  ASSERT_TRUE(frames.take(taken));
  EXPECT_EQ(taken, Frame{3});
  // Frames 1 and 2 were replaced while waiting. Frame 4 later finds the slot empty, so the count
  // stays at 2.
  EXPECT_EQ(frames.dropped(), 2u);
  Frame fourth{4};
  frames.offer(fourth);
  ASSERT_TRUE(frames.take(taken));
  EXPECT_EQ(taken, Frame{4});
  EXPECT_EQ(frames.dropped(), 2u);
}

TEST(LatestFrameTest, BuffersAreSwappedNotCopied) {
  pc::LatestFrame<Frame> frames;
  Frame first(1000, 1);
  const int* firstBuffer = first.data();
  frames.offer(first);
  Frame taken(1000, 0);
  const int* spentBuffer = taken.data();
  ASSERT_TRUE(frames.take(taken));
  EXPECT_EQ(taken.data(), firstBuffer);
  // The sender gets the taker's spent buffer back with its next offer.
  Frame second(1000, 2);
  frames.offer(second);
  EXPECT_EQ(second.data(), spentBuffer);
}

TEST(LatestFrameTest, TakeWaitsForAFrameOrTheClose) {
  pc::LatestFrame<Frame> frames;
  std::promise<Frame> first;
  std::promise<bool> afterClose;
  std::thread taker([&] {
    Frame frame;
    frames.take(frame);
    first.set_value(frame);
    afterClose.set_value(frames.take(frame));
  });
  Frame frame{7};
  frames.offer(frame);
  // Waiting for this result before closing ensures that frame 7 was taken and that the second take
  // is ended by the close.
  EXPECT_EQ(first.get_future().get(), Frame{7});
  frames.close();
  EXPECT_FALSE(afterClose.get_future().get());
  taker.join();
  // Closed: offers do nothing.
  Frame late{8};
  frames.offer(late);
  // An accepted offer would have swapped the 8 away.
  EXPECT_EQ(late, Frame{8});
  EXPECT_EQ(frames.dropped(), 0u);
}

TEST(LatestFrameTest, DiscardDropsTheWaitingFrame) {
  pc::LatestFrame<Frame> frames;
  Frame frame{1};
  frames.offer(frame);
  frames.discard();
  EXPECT_EQ(frames.dropped(), 1u);
  frames.discard();
  // Nothing was waiting this time, so nothing is counted.
  EXPECT_EQ(frames.dropped(), 1u);
  frames.close();
  EXPECT_FALSE(frames.take(frame));
}

}  // namespace
