// The GIF of a recording, read back with giflib: exact frames in the DAC's widened
// colours, colour tables of just the colours used and LZW codes of the smallest size,
// local tables where the first frame's colours do not hold a frame's or where they take
// fewer bytes, the changed rectangle alone with the rest transparent, nearest-neighbour
// scaling, text mode as the rendered text screen, and delays that add up to the
// recording's time.

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "hosts/common/ScreenImage.hpp"
#include "hosts/recording/GifEncoder.hpp"
#include "machine/Machine.hpp"
#include "tests/support/FreshMachine.hpp"
#include "tests/support/GifReading.hpp"

namespace {

using pctest::Gif;

struct Shown {
  pc::ScreenCopy screen;
  uint64_t startUs;
};

Gif encode(const std::vector<Shown>& frames, uint64_t endUs, pc::RecordingSize size = {},
           size_t holdBytes = pc::GifEncoder::defaultHoldBytes) {
  std::vector<uint8_t> bytes;
  pc::GifEncoder encoder(
      size, frames.front().startUs,
      [&](const uint8_t* data, size_t count) {
        bytes.insert(bytes.end(), data, data + count);
        return true;
      },
      holdBytes);
  for (const Shown& frame : frames) encoder.add(frame.screen, frame.startUs);
  EXPECT_TRUE(encoder.finish(endUs)) << encoder.error();
  Gif gif = pctest::readGif(bytes);
  EXPECT_EQ(gif.error, "");
  return gif;
}

pc::ScreenCopy graphicsScreen(uint8_t fill = 0) {
  pc::ScreenCopy screen;
  screen.mode = pc::graphicsMode;
  screen.pixels.fill(fill);
  screen.dac = pc::defaultPalette();
  return screen;
}

uint32_t colourOf(const pc::ScreenCopy& screen, uint8_t index) { return pc::colourOf(screen.dac[index]) & 0xFFFFFF; }

std::vector<uint32_t> expectedCanvas(const pc::ScreenCopy& screen) {
  std::vector<uint32_t> canvas;
  for (uint8_t index : screen.pixels) canvas.push_back(colourOf(screen, index));
  return canvas;
}

std::vector<int> delaysOf(const Gif& gif) {
  std::vector<int> delays;
  for (const auto& frame : gif.frames) delays.push_back(frame.delayCs);
  return delays;
}

using GifEncoderTest = pctest::FreshMachineTest;

TEST_F(GifEncoderTest, DelaysCarryTheRoundingForward) {
  // Starts at 23, 47 and 71 ms after the first, the end at 100.4 ms: rounded 2, 5, 7
  // and 10 hundredths, where rounding each delay alone would give 2+2+2+3 = 9.
  std::vector<Shown> frames;
  for (uint64_t at : {0, 23000, 47000, 71000}) frames.push_back({graphicsScreen(uint8_t(at / 1000)), 500000 + at});
  Gif gif = encode(frames, 500000 + 100400);
  EXPECT_EQ(delaysOf(gif), (std::vector<int>{2, 3, 2, 3}));
  EXPECT_EQ(gif.totalCs(), 10);
}

TEST_F(GifEncoderTest, ALastFrameShorterThan20msMergesIntoTheOneBefore) {
  std::vector<Shown> frames = {{graphicsScreen(1), 0}, {graphicsScreen(2), 40000}, {graphicsScreen(3), 75000}};
  Gif gif = encode(frames, 90000);
  ASSERT_EQ(gif.frames.size(), 2u);
  EXPECT_EQ(delaysOf(gif), (std::vector<int>{4, 5}));
  EXPECT_EQ(gif.frames[1].canvas, expectedCanvas(graphicsScreen(2)));
}

TEST_F(GifEncoderTest, AFrameLongerThanADelayCanSayIsRepeatedUnchanged) {
  Gif gif = encode({{graphicsScreen(1), 0}}, 1'000'000'000);  // 1000 s
  ASSERT_EQ(gif.frames.size(), 2u);
  EXPECT_EQ(delaysOf(gif), (std::vector<int>{65535, 100000 - 65535}));
  EXPECT_EQ(gif.frames[1].canvas, expectedCanvas(graphicsScreen(1)));
}

TEST_F(GifEncoderTest, OnlyTheChangedRectangleIsStoredWithTheRestTransparent) {
  pc::ScreenCopy first = graphicsScreen();
  for (int i = 0; i < 256; ++i) first.pixels[i] = uint8_t(i);  // every index in use
  pc::ScreenCopy second = first;
  second.pixels[50 * 320 + 10] = 14;
  second.pixels[60 * 320 + 30] = 14;
  second.pixels[55 * 320 + 20] = 0;  // was 0 already
  Gif gif = encode({{first, 0}, {second, 30000}}, 60000);
  ASSERT_EQ(gif.frames.size(), 2u);
  const pctest::GifFrame& frame = gif.frames[1];
  EXPECT_EQ(frame.left, 10);
  EXPECT_EQ(frame.top, 50);
  EXPECT_EQ(frame.width, 21);
  EXPECT_EQ(frame.height, 11);
  EXPECT_NE(frame.transparentIndex, -1);
  // The two changed pixels' colour and the transparent index: a local table of two
  // entries and 2-bit codes take fewer bytes than 8-bit codes into the global table.
  ASSERT_TRUE(frame.localTable);
  EXPECT_EQ(frame.localColours.size(), 6u);
  EXPECT_EQ(frame.minCodeSize, 2);
  EXPECT_EQ(gif.frames[0].canvas, expectedCanvas(first));
  EXPECT_EQ(frame.canvas, expectedCanvas(second));
}

TEST_F(GifEncoderTest, AFrameThatChangesPixelsOfEveryIndexIsStoredWhole) {
  pc::ScreenCopy first = graphicsScreen();
  for (int i = 0; i < 256; ++i) first.dac[i] = {uint8_t(i & 63), uint8_t(i >> 6), 0};  // 256 colours
  pc::ScreenCopy second = first;
  for (int i = 0; i < pc::screenBytes; ++i) {
    first.pixels[i] = uint8_t(i);
    second.pixels[i] = uint8_t(i + 1);
  }
  Gif gif = encode({{first, 0}, {second, 30000}}, 60000);
  ASSERT_EQ(gif.frames.size(), 2u);
  EXPECT_EQ(gif.frames[1].transparentIndex, -1);
  EXPECT_EQ(gif.frames[1].width * gif.frames[1].height, pc::screenBytes);
  EXPECT_EQ(gif.frames[1].canvas, expectedCanvas(second));
}

TEST_F(GifEncoderTest, NewColoursJoinTheGlobalTableWhileItIsHeld) {
  pc::ScreenCopy first = graphicsScreen(7);
  pc::ScreenCopy cycled = first;
  cycled.dac[7] = {63, 0, 32};
  Gif gif = encode({{first, 0}, {cycled, 100000}, {first, 200000}}, 300000);
  ASSERT_EQ(gif.frames.size(), 3u);
  for (const auto& frame : gif.frames) EXPECT_FALSE(frame.localTable);
  // Entry 7 widened, then as cycled: 63 -> 255, 32 -> 130.
  EXPECT_EQ(gif.globalColours, (std::vector<uint8_t>{170, 170, 170, 255, 0, 130}));
  EXPECT_EQ(gif.frames[1].canvas[0], 0xFF0082u);
  EXPECT_EQ(gif.frames[2].canvas, expectedCanvas(first));
}

TEST_F(GifEncoderTest, ALocalTableOfTheNewColoursOnceTheGlobalTableIsWritten) {
  pc::ScreenCopy first = graphicsScreen(7);
  pc::ScreenCopy cycled = first;
  cycled.dac[7] = {63, 0, 32};
  Gif gif = encode({{first, 0}, {cycled, 100000}, {cycled, 200000}, {first, 300000}}, 400000, {}, 0);
  ASSERT_EQ(gif.frames.size(), 4u);
  // The repeat changes nothing and needs no table; the last is back in the global one.
  std::vector<bool> local;
  for (const auto& frame : gif.frames) local.push_back(frame.localTable);
  EXPECT_EQ(local, (std::vector<bool>{false, true, false, false}));
  EXPECT_EQ(gif.globalColours.size(), 6u);
  // The one colour of a two-entry table.
  ASSERT_EQ(gif.frames[1].localColours.size(), 6u);
  EXPECT_EQ(std::vector<uint8_t>(gif.frames[1].localColours.begin(), gif.frames[1].localColours.begin() + 3),
            (std::vector<uint8_t>{255, 0, 130}));
  EXPECT_EQ(gif.frames[1].canvas[0], 0xFF0082u);
  EXPECT_EQ(gif.frames[2].canvas, gif.frames[1].canvas);
  EXPECT_EQ(gif.frames[3].canvas, expectedCanvas(first));
}

TEST_F(GifEncoderTest, TheGlobalTableHoldsTheFirstFramesColoursTheMostUsedFirst) {
  pc::ScreenCopy screen = graphicsScreen(1);           // blue
  for (int i = 0; i < 100; ++i) screen.pixels[i] = 4;  // red
  screen.pixels[500] = 14;                             // yellow
  Gif gif = encode({{screen, 0}}, 100000);
  ASSERT_EQ(gif.frames.size(), 1u);
  EXPECT_EQ(gif.globalColours, (std::vector<uint8_t>{0, 0, 170, 170, 0, 0, 255, 255, 85, 0, 0, 0}));
  EXPECT_EQ(gif.frames[0].minCodeSize, 2);
  EXPECT_EQ(gif.frames[0].canvas, expectedCanvas(screen));
}

TEST_F(GifEncoderTest, CodesStartAtTheSmallestSizeThatHoldsTheIndices) {
  // Colours in the table: 1, 2, 3, 5, 9 and 17; frames that use the first 2, 4, 8, 16
  // and all 17 of them, each in a new rectangle, keep the global table and their
  // codes' size grows with the highest index (the transparent index being the next).
  pc::ScreenCopy first = graphicsScreen(0);
  for (int i = 0; i < 17; ++i) {
    first.dac[i] = {uint8_t(i), uint8_t(63 - i), uint8_t(i)};
    for (int k = 0; k < 200 - i; ++k) first.pixels[size_t(i) * 320 + k] = uint8_t(i);
  }
  std::vector<Shown> frames = {{first, 0}};
  struct Case {
    int colours;
    int minCodeSize;
  };
  const std::vector<Case> cases = {{1, 2}, {3, 2}, {7, 3}, {15, 4}, {17, 5}};
  for (size_t c = 0; c < cases.size(); ++c) {
    pc::ScreenCopy next = frames.back().screen;
    for (int i = 0; i < cases[c].colours; ++i) {
      next.pixels[size_t(150 + c * 10) * 320 + i * 8] = uint8_t(i);
      next.pixels[size_t(150 + c * 10) * 320 + i * 8 + 1] = uint8_t(i);
    }
    frames.push_back({next, 100000 * (c + 1)});
  }
  Gif gif = encode(frames, 100000 * (cases.size() + 1));
  ASSERT_EQ(gif.frames.size(), cases.size() + 1);
  EXPECT_EQ(gif.frames[0].minCodeSize, 5);
  for (size_t c = 0; c < cases.size(); ++c) {
    const pctest::GifFrame& frame = gif.frames[c + 1];
    EXPECT_EQ(frame.canvas, expectedCanvas(frames[c + 1].screen)) << "frame " << c + 1;
    EXPECT_FALSE(frame.localTable) << "frame " << c + 1;
    EXPECT_EQ(frame.minCodeSize, cases[c].minCodeSize) << "frame " << c + 1;
  }
}

TEST_F(GifEncoderTest, EveryFrameOfMixedChangesIsExact) {
  // Pixels, DAC entries, both, nothing, a mode switch: each frame as the screen showed it.
  std::vector<Shown> frames;
  pc::ScreenCopy screen = graphicsScreen(0);
  uint32_t seed = 1;
  auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  for (int k = 0; k < 24; ++k) {
    int kind = k % 6;
    if (kind == 0 || kind == 2) {
      for (int i = 0; i < 400; ++i) screen.pixels[(next() >> 8) % pc::screenBytes] = uint8_t(next() >> 16);
    }
    if (kind == 1 || kind == 2) {
      for (int i = 0; i < 3; ++i) {
        screen.dac[(next() >> 8) % 256] = {uint8_t(next() % 64), uint8_t(next() % 64), uint8_t(next() % 64)};
      }
    }
    if (kind == 4) std::fill(screen.pixels.begin() + 3200, screen.pixels.begin() + 9600, uint8_t(next() >> 24));
    frames.push_back({screen, uint64_t(k) * 30000});
  }
  Gif gif = encode(frames, 24 * 30000);
  ASSERT_EQ(gif.frames.size(), frames.size());
  for (size_t k = 0; k < frames.size(); ++k) {
    EXPECT_EQ(gif.frames[k].canvas, expectedCanvas(frames[k].screen)) << "frame " << k;
  }
}

TEST_F(GifEncoderTest, ScalesByNearestNeighbour) {
  pc::ScreenCopy screen = graphicsScreen();
  for (int i = 0; i < pc::screenBytes; ++i) screen.pixels[i] = uint8_t(i * 7 + i / 320);
  Gif gif = encode({{screen, 0}}, 100000, {640, 480});
  ASSERT_EQ(gif.width, 640);
  ASSERT_EQ(gif.height, 480);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      uint8_t index = screen.pixels[size_t(y * 200 / 480) * 320 + x / 2];
      ASSERT_EQ(gif.frames[0].canvas[size_t(y) * 640 + x], colourOf(screen, index)) << x << "," << y;
    }
  }
}

TEST_F(GifEncoderTest, TextModeIsTheRenderedTextScreen) {
  pc::Machine& m = pc::machine();
  const char* words = "Recorded text";
  for (int i = 0; words[i] != '\0'; ++i) m.vga.textScreen.cell(3 + i, 2) = {uint8_t(words[i]), 0x1E};
  pc::ScreenCopy screen;
  pc::capture(m, screen);
  pc::ScreenImage image;
  pc::renderScreen(m, image);
  Gif gif = encode({{screen, 0}}, 100000, {640, 200});
  ASSERT_EQ(gif.frames.size(), 1u);
  std::vector<uint32_t> expected;
  for (pc::Rgb32 pixel : image.pixels) expected.push_back(pixel & 0xFFFFFF);
  EXPECT_EQ(gif.frames[0].canvas, expected);
}

TEST_F(GifEncoderTest, AWriteFailureIsReported) {
  pc::GifEncoder encoder({}, 0, [](const uint8_t*, size_t) { return false; });
  encoder.add(graphicsScreen(), 0);
  EXPECT_FALSE(encoder.finish(100000));
  EXPECT_EQ(encoder.error(), "writing failed");
}

}  // namespace
