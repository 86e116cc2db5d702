// Sprite against a fresh machine: sizes and allocations, drawing and erasing over a
// patterned screen, 16-bit wrap-around, frames, owned and borrowed images through copy,
// assignment and destruction, and allocation failures injected one by one.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "machine/Machine.hpp"
#include "sprite/Sprite.hpp"
#include "tests/sprite/ScreenFixture.hpp"

namespace {

using spritetest::firstDifference;
using spritetest::pointerTo;
using spritetest::testImage;
using spritetest::withImage;

using SpriteTest = spritetest::ScreenFixture;

// The index is cast to 16 bits, so the check covers a block only up to 65536 bytes. The largest
// image is 320 x 200 = 64000 bytes, so the cast never wraps here. A size of 0 gives true without
// reading the block.
bool allZero(FarPointer block, uint32_t bytes) {
  for (uint32_t i = 0; i < bytes; ++i) {
    if (block[uint16_t(i)] != 0) return false;
  }
  return true;
}

// The first five fields are the constructor's arguments, the rest what it should leave. Each owned
// frame and the background take one far block of width * height bytes, and an area of 0 takes
// none.
struct SizeCase {
  int16_t askedWidth, askedHeight;
  uint16_t frames, saveBackground, ownsFrames;
  int16_t width, height;
  size_t farBlocks;
  uint32_t farBytes;
};

// In the second row 400 x 300 clamps to 320 x 200 = 64000 bytes, and one frame plus the background
// make 2 blocks and 128000 bytes. In the fourth the four frames are borrowed, so only the 7 x 3
// background is allocated: 1 block of 21 bytes. Negative sides clamp to 0, one side at a time.
const SizeCase sizeCases[] = {
    {10, 10, 2, 1, 1, 10, 10, 3, 300},        {400, 300, 1, 1, 1, 320, 200, 2, 128000},
    {320, 200, 2, 0, 1, 320, 200, 2, 128000}, {7, 3, 4, 1, 0, 7, 3, 1, 21},
    {-5, 10, 2, 1, 1, 0, 10, 0, 0},           {10, 0, 1, 1, 1, 10, 0, 0, 0},
    {10, -3, 3, 1, 0, 10, 0, 0, 0},           {0, 0, 0, 1, 1, 0, 0, 0, 0},
};

TEST_F(SpriteTest, ConstructionClampsTheSizeAndAllocatesZeroFilledBuffers) {
  for (const SizeCase& c : sizeCases) {
    SCOPED_TRACE(testing::Message() << c.askedWidth << " x " << c.askedHeight << ", " << c.frames << " frames");
    // The heap checks below are absolute counts, so each case needs empty heaps. The live count is
    // compared with its value just before construction instead.
    pc::resetMachine();
    uint16_t liveBefore = Sprite::liveCount;
    {
      Sprite sprite(c.askedWidth, c.askedHeight, c.frames, c.saveBackground, c.ownsFrames);
      EXPECT_EQ(sprite.valid, 1);
      EXPECT_EQ(sprite.width, c.width);
      EXPECT_EQ(sprite.height, c.height);
      EXPECT_EQ(sprite.frameCount, c.frames);
      EXPECT_EQ(sprite.currentFrame, 0);
      EXPECT_EQ(sprite.x, 0);
      EXPECT_EQ(sprite.y, 0);
      EXPECT_EQ(sprite.drawn, 0);
      EXPECT_EQ(sprite.transparent, 1);
      EXPECT_EQ(sprite.frames == nullptr, c.frames == 0);
      EXPECT_EQ(farBlocks(), c.farBlocks);
      EXPECT_EQ(pc::machine().farHeap.bytesInUse(), c.farBytes);
      // The frame table is a single near block whatever the number of frames. It exists even when
      // the area is 0 or the frames are borrowed, and is left out only for a count of 0.
      EXPECT_EQ(nearBlocks(), c.frames == 0 ? 0u : 1u);
      uint32_t area = uint32_t(c.width) * uint32_t(c.height);
      for (uint16_t i = 0; i < sprite.frameCount; ++i) {
        EXPECT_EQ(sprite.frames[i].isNull(), !(c.ownsFrames && area != 0));
        if (!sprite.frames[i].isNull()) {
          EXPECT_TRUE(allZero(sprite.frames[i], area));
        }
      }
      EXPECT_EQ(sprite.background.isNull(), !(c.saveBackground && area != 0));
      EXPECT_EQ(Sprite::liveCount, liveBefore + 1);
    }
    // The inner scope has ended, so these counts show what the destructor gave back.
    EXPECT_EQ(farBlocks(), 0u);
    EXPECT_EQ(nearBlocks(), 0u);
    EXPECT_EQ(Sprite::liveCount, liveBefore);
  }
}

// The attached image has 100 nonzero-patterned bytes while the height is 0, so a draw that went by
// the image instead of the size would show up in the window. The drawn flag still goes through its
// usual cycle.
TEST_F(SpriteTest, AZeroSizedSpriteCountsAsDrawnAndLeavesTheScreenAlone) {
  std::vector<uint8_t> image = testImage(10, 10);
  Sprite sprite(10, 0, 1, 1, 0);
  sprite.setFrameData(pointerTo(image), 0);
  sprite.setPosition(5, 5);
  std::vector<uint8_t> before = fillPattern();
  sprite.draw();
  EXPECT_EQ(sprite.drawn, 1);
  EXPECT_EQ(firstDifference(window(), before), "same");
  sprite.erase();
  EXPECT_EQ(sprite.drawn, 0);
  EXPECT_EQ(firstDifference(window(), before), "same");
}

TEST_F(SpriteTest, DrawingTwiceDrawsOnceAndEraseRestoresTheScreenExactly) {
  std::vector<uint8_t> image = testImage(10, 10);
  Sprite sprite(10, 10, 1, 1, 1);
  sprite.setFrameData(pointerTo(image), 0);
  sprite.setPosition(50, 60);
  std::vector<uint8_t> before = fillPattern();

  sprite.draw();
  // A second draw that ran in full would save the sprite's own pixels as background. The picture
  // would look the same after it, so it is the comparison after the erase that would catch this.
  sprite.draw();
  EXPECT_EQ(sprite.drawn, 1);
  EXPECT_EQ(firstDifference(window(), withImage(before, image, 10, 10, 50, 60, true)), "same");

  sprite.erase();
  EXPECT_EQ(sprite.drawn, 0);
  EXPECT_EQ(firstDifference(window(), before), "same");

  // The background buffer still holds the pattern byte of this place: offset 60 * 320 + 50 =
  // 19250, and 1 + 19250 % 251 = 175. A second erase that copied the buffer would turn 0xEE back
  // into 175.
  at(50, 60) = 0xEE;
  sprite.erase();
  EXPECT_EQ(at(50, 60), 0xEE) << "an erase of a sprite that is not drawn wrote the screen";
}

TEST_F(SpriteTest, TransparentDrawingSkipsZeroBytesAndOpaqueDrawingCopiesThem) {
  std::vector<uint8_t> image = testImage(12, 7);
  for (uint16_t transparent : {1, 0}) {
    SCOPED_TRACE(transparent ? "transparent" : "opaque");
    pc::resetMachine();
    Sprite sprite(12, 7, 1, 1, 0);
    sprite.setTransparent(transparent);
    sprite.setFrameData(pointerTo(image), 0);
    sprite.setPosition(100, 30);
    std::vector<uint8_t> before = fillPattern();
    sprite.draw();
    EXPECT_EQ(firstDifference(window(), withImage(before, image, 12, 7, 100, 30, transparent != 0)), "same");
    // The first image byte is 0, so this pixel tells the two modes apart: transparent keeps the
    // pattern's 163, opaque writes 0. The erase has to restore the screen in both.
    EXPECT_EQ(at(100, 30), transparent ? before[30 * 320 + 100] : 0);
    sprite.erase();
    EXPECT_EQ(firstDifference(window(), before), "same");
  }
}

// Each place is checked against withImage, which casts y * 320 + x to 16 bits in the same way. At
// (5, -2) the first row starts at -635, which becomes 64901, and the third row is back at offset
// 5. At (310, 199) the sixth row starts at 204 * 320 + 310 = 65590, which becomes 54.
TEST_F(SpriteTest, PositionsOffTheScreenWrapThroughTheSixteenBitOffsets) {
  struct Place {
    int16_t x, y;
  };
  // Left of column 0, past the right edge, past row 199 into the bytes behind the
  // screen, above row 0 (the end of the window) and the very first offset.
  const Place places[] = {{-3, 10}, {315, 50}, {100, 195}, {5, -2}, {-3, 0}, {310, 199}};
  std::vector<uint8_t> image = testImage(10, 10);
  for (Place place : places) {
    SCOPED_TRACE(testing::Message() << "(" << place.x << ", " << place.y << ")");
    pc::resetMachine();
    Sprite sprite(10, 10, 1, 1, 0);
    sprite.setFrameData(pointerTo(image), 0);
    sprite.setPosition(place.x, place.y);
    std::vector<uint8_t> before = fillPattern();
    sprite.draw();
    EXPECT_EQ(firstDifference(window(), withImage(before, image, 10, 10, place.x, place.y, true)), "same");
    // The erase must wrap exactly as the draw did, or saved bytes would land at other offsets and
    // the pattern would not come back.
    sprite.erase();
    EXPECT_EQ(firstDifference(window(), before), "same");
  }
}

// Spells out the expected offsets by hand, without withImage, so that a mistake shared by the
// sprite and that helper would not go unseen. The first pixel goes to 10 * 320 - 3 = 3197, which
// is column 317 of row 9. Opaque drawing makes the image's zero bytes count too.
TEST_F(SpriteTest, AtXMinusThreeTheThreeLeftColumnsEndTheRowAbove) {
  std::vector<uint8_t> image = testImage(10, 10);
  Sprite sprite(10, 10, 1, 1, 0);
  sprite.setTransparent(0);
  sprite.setFrameData(pointerTo(image), 0);
  sprite.setPosition(-3, 10);
  sprite.draw();
  for (int r = 0; r < 10; ++r) {
    for (int c = 0; c < 3; ++c) EXPECT_EQ(at(317 + c, 9 + r), image[r * 10 + c]) << "column " << c << " row " << r;
    for (int c = 3; c < 10; ++c) EXPECT_EQ(at(c - 3, 10 + r), image[r * 10 + c]) << "column " << c << " row " << r;
  }
}

// With no saved pixels there is nothing to put back, so the picture stays on the screen although
// the sprite no longer counts as drawn.
TEST_F(SpriteTest, WithoutABackgroundBufferEraseOnlyClearsDrawn) {
  std::vector<uint8_t> image = testImage(10, 10);
  Sprite sprite(10, 10, 1, 0, 0);
  sprite.setFrameData(pointerTo(image), 0);
  sprite.setPosition(20, 20);
  std::vector<uint8_t> before = fillPattern();
  sprite.draw();
  sprite.erase();
  EXPECT_EQ(sprite.drawn, 0);
  EXPECT_EQ(firstDifference(window(), withImage(before, image, 10, 10, 20, 20, true)), "same");
}

// With a null frame, draw sets the flag but saves no background. The buffer still holds the zeros
// it was allocated with, so the erase paints a black 10 x 10 square over the pattern.
TEST_F(SpriteTest, WithoutAnImageDrawCountsAsDrawnAndEraseCopiesTheUntouchedBuffer) {
  Sprite sprite(10, 10, 1, 1, 0);
  sprite.setPosition(20, 20);
  std::vector<uint8_t> before = fillPattern();
  sprite.draw();
  EXPECT_EQ(sprite.drawn, 1);
  EXPECT_EQ(firstDifference(window(), before), "same");
  sprite.erase();
  EXPECT_EQ(firstDifference(window(), withImage(before, std::vector<uint8_t>(100, 0), 10, 10, 20, 20, false)), "same");
}

// An owned frame starts as 100 zero bytes, so it is a real image with every pixel transparent.
// Unlike a null frame it takes draw through the saving of the background.
TEST_F(SpriteTest, AnAllZeroImageLeavesTheScreenButStillSavesTheBackground) {
  Sprite sprite(10, 10, 1, 1, 1);
  sprite.setPosition(40, 40);
  std::vector<uint8_t> before = fillPattern();
  sprite.draw();
  EXPECT_EQ(firstDifference(window(), before), "same");
  // The pattern has no zero byte, so this 0 can only disappear if the erase writes back a
  // background that was really saved.
  at(45, 45) = 0;
  sprite.erase();
  EXPECT_EQ(firstDifference(window(), before), "same");
}

TEST_F(SpriteTest, MoveToRestoresTheOldPlaceAndDrawsOnlyADrawnSprite) {
  std::vector<uint8_t> image = testImage(10, 10);
  Sprite sprite(10, 10, 1, 1, 0);
  sprite.setFrameData(pointerTo(image), 0);
  sprite.setPosition(50, 60);
  std::vector<uint8_t> before = fillPattern();

  // Only the position changes here, as the sprite is not on the screen yet. That it was stored
  // shows below, where moveBy leaves 51 and 59 as the previous position.
  sprite.moveTo(51, 59, 0);
  EXPECT_EQ(firstDifference(window(), before), "same") << "a sprite that is not drawn was drawn";

  sprite.draw();
  // The old and new places overlap: columns 51 to 60 and 54 to 63. The old picture must be gone
  // before the new background is saved, or the last erase would bring back parts of it.
  sprite.moveBy(3, -2);
  EXPECT_EQ(sprite.x, 54);
  EXPECT_EQ(sprite.y, 57);
  EXPECT_EQ(sprite.prevX, 51);
  EXPECT_EQ(sprite.prevY, 59);
  EXPECT_EQ(sprite.drawn, 1);
  EXPECT_EQ(firstDifference(window(), withImage(before, image, 10, 10, 54, 57, true)), "same");
  sprite.erase();
  EXPECT_EQ(firstDifference(window(), before), "same");
}

TEST_F(SpriteTest, FrameIndicesOutOfRangeAreIgnored) {
  std::vector<uint8_t> first = testImage(10, 10, 0);
  // The salt keeps the two images apart while their zeros stay in the same places: byte 1 is 129
  // in the first and 149 in the second.
  std::vector<uint8_t> second = testImage(10, 10, 20);
  Sprite sprite(10, 10, 2, 1, 0);
  sprite.setFrameData(pointerTo(first), 0);
  sprite.setFrameData(pointerTo(second), 1);
  // Index 2 is one past the last frame. Frame 1 must still point to the second image afterwards.
  sprite.setFrameData(pointerTo(first), 2);
  EXPECT_EQ(sprite.frames[1], pointerTo(second));

  sprite.setCurrentFrame(1);
  // A bad frame index does not cancel the move: the position is taken and the current frame stays
  // 1.
  sprite.moveTo(30, 30, 2);
  EXPECT_EQ(sprite.currentFrame, 1);
  EXPECT_EQ(sprite.x, 30);
  sprite.moveTo(30, 30, 0);
  EXPECT_EQ(sprite.currentFrame, 0);

  std::vector<uint8_t> before = fillPattern();
  sprite.draw();
  // A mark in the saved background shows that the sprite is erased and drawn again:
  // the erase puts it on the screen under the image's transparent first byte.
  sprite.background[0] = 0xEE;
  sprite.setCurrentFrame(7);
  EXPECT_EQ(sprite.currentFrame, 0);
  EXPECT_EQ(sprite.drawn, 1);
  // The mark is now part of the expected background at (30, 30), where the image's first byte is 0
  // and lets it show through.
  before[30 * 320 + 30] = 0xEE;
  EXPECT_EQ(firstDifference(window(), withImage(before, first, 10, 10, 30, 30, true)), "same");
}

TEST_F(SpriteTest, SetCurrentFrameShowsTheOtherFrameInPlace) {
  std::vector<uint8_t> first = testImage(10, 10, 0);
  std::vector<uint8_t> second = testImage(10, 10, 20);
  Sprite sprite(10, 10, 2, 1, 1);
  sprite.setFrameData(pointerTo(first), 0);
  sprite.setFrameData(pointerTo(second), 1);
  sprite.setPosition(70, 80);
  std::vector<uint8_t> before = fillPattern();
  sprite.draw();
  sprite.setCurrentFrame(1);
  // Changing the frame redraws in place without recording a move. Had it recorded one, prevX would
  // be 70.
  EXPECT_EQ(sprite.prevX, 0);
  EXPECT_EQ(firstDifference(window(), withImage(before, second, 10, 10, 70, 80, true)), "same");
}

// With owned frames setFrameData copies the bytes into the sprite's own block and leaves the
// screen as it is, even while the sprite is drawn.
TEST_F(SpriteTest, OwnedFrameDataIsCopiedAndShownOnlyAtTheNextDraw) {
  std::vector<uint8_t> image = testImage(10, 10);
  Sprite sprite(10, 10, 1, 1, 1);
  sprite.setPosition(10, 10);
  std::vector<uint8_t> before = fillPattern();
  sprite.draw();
  sprite.setFrameData(pointerTo(image), 0);
  EXPECT_NE(sprite.frames[0], pointerTo(image));
  EXPECT_EQ(firstDifference(window(), before), "same");

  std::vector<uint8_t> original = image;
  // Overwriting the caller's buffer proves the copy: a sprite that kept the pointer would now draw
  // 0x33 everywhere.
  std::fill(image.begin(), image.end(), uint8_t(0x33));
  sprite.erase();
  sprite.draw();
  EXPECT_EQ(firstDifference(window(), withImage(before, original, 10, 10, 10, 10, true)), "same");
}

TEST_F(SpriteTest, ResizeErasesClampsAndComesBackWithBlankOwnedImages) {
  std::vector<uint8_t> image = testImage(10, 10);
  Sprite sprite(10, 10, 2, 1, 1);
  sprite.setFrameData(pointerTo(image), 0);
  sprite.setPosition(10, 10);
  std::vector<uint8_t> before = fillPattern();
  sprite.draw();

  // The width clamps from 500 to 320, so two frames and the background take 320 * 20 = 6400 bytes
  // each. The old picture is erased with the old size, and the old image is not carried over.
  EXPECT_EQ(sprite.resize(500, 20, 1), 1);
  EXPECT_EQ(sprite.drawn, 0);
  EXPECT_EQ(firstDifference(window(), before), "same");
  EXPECT_EQ(sprite.width, 320);
  EXPECT_EQ(sprite.height, 20);
  EXPECT_TRUE(allZero(sprite.frames[0], 6400));
  EXPECT_EQ(farBlocks(), 3u);
  EXPECT_EQ(pc::machine().farHeap.bytesInUse(), 3u * 6400);

  // The size is the same, but saveBackground is now 0, so the background block is freed and only
  // the two frames remain.
  EXPECT_EQ(sprite.resize(320, 20, 0), 1);
  EXPECT_TRUE(sprite.background.isNull());
  EXPECT_EQ(farBlocks(), 2u);
}

// Borrowed frames are set to null as well, although the sprite has no block of its own to free for
// them. The stored width is 0, not -4, while the height keeps the 10 it was given.
TEST_F(SpriteTest, ResizeToZeroDropsEveryImageAndTheBackground) {
  std::vector<uint8_t> image = testImage(10, 10);
  for (uint16_t owns : {1, 0}) {
    SCOPED_TRACE(owns ? "owned" : "borrowed");
    pc::resetMachine();
    Sprite sprite(10, 10, 2, 1, owns);
    sprite.setFrameData(pointerTo(image), 1);
    EXPECT_EQ(sprite.resize(-4, 10, 1), 1);
    EXPECT_EQ(sprite.width, 0);
    EXPECT_EQ(sprite.height, 10);
    EXPECT_TRUE(sprite.frames[0].isNull());
    EXPECT_TRUE(sprite.frames[1].isNull());
    EXPECT_TRUE(sprite.background.isNull());
    EXPECT_EQ(farBlocks(), 0u);
  }
}

TEST_F(SpriteTest, SetFrameCountGrowsWithBlankImagesAndShrinksFreeingTheDropped) {
  std::vector<uint8_t> image = testImage(10, 10);
  Sprite sprite(10, 10, 1, 1, 1);
  sprite.setFrameData(pointerTo(image), 0);
  // Growing must keep this very block, not a copy of it, so the pointer is compared as well as the
  // contents.
  FarPointer kept = sprite.frames[0];

  EXPECT_EQ(sprite.setFrameCount(3), 1);
  EXPECT_EQ(sprite.frameCount, 3);
  EXPECT_EQ(sprite.frames[0], kept);
  EXPECT_EQ(kept[1], image[1]);
  EXPECT_TRUE(allZero(sprite.frames[2], 100));
  EXPECT_EQ(farBlocks(), 4u);

  EXPECT_EQ(sprite.setFrameCount(2), 1);
  EXPECT_EQ(farBlocks(), 3u);
  // With no frames left the table goes too, so the near heap is empty. The one far block still in
  // use is the background, which does not depend on the frame count.
  EXPECT_EQ(sprite.setFrameCount(0), 1);
  EXPECT_EQ(sprite.frames, nullptr);
  EXPECT_EQ(farBlocks(), 1u);
  EXPECT_EQ(nearBlocks(), 0u);
}

// A count that changes nothing is no shortcut past the erase: a caller finds the sprite undrawn
// after any successful call.
TEST_F(SpriteTest, SetFrameCountWithTheSameCountStillErases) {
  std::vector<uint8_t> image = testImage(10, 10);
  Sprite sprite(10, 10, 2, 1, 0);
  sprite.setFrameData(pointerTo(image), 0);
  std::vector<uint8_t> before = fillPattern();
  sprite.draw();
  EXPECT_EQ(sprite.setFrameCount(2), 1);
  EXPECT_EQ(sprite.drawn, 0);
  EXPECT_EQ(firstDifference(window(), before), "same");
}

TEST_F(SpriteTest, AfterShrinkingBelowTheCurrentFrameDrawShowsNothingUntilAFrameIsChosen) {
  std::vector<uint8_t> image = testImage(10, 10);
  Sprite sprite(10, 10, 3, 1, 1);
  for (uint16_t i = 0; i < 3; ++i) sprite.setFrameData(pointerTo(image), i);
  sprite.setCurrentFrame(2);
  // Shrinking leaves currentFrame at 2 although only frames 0 and 1 remain. Draw therefore has to
  // check the index against frameCount itself.
  EXPECT_EQ(sprite.setFrameCount(2), 1);
  EXPECT_EQ(sprite.currentFrame, 2);

  sprite.setPosition(60, 60);
  std::vector<uint8_t> before = fillPattern();
  sprite.draw();
  EXPECT_EQ(sprite.drawn, 1);
  EXPECT_EQ(firstDifference(window(), before), "same");

  // Erasing the frame that showed nothing puts back the buffer that saved nothing.
  sprite.setCurrentFrame(1);
  // The redraw first copies the zero-filled buffer to the screen as a black square, then draws
  // frame 1 over it, so black shows through the image's transparent pixels.
  std::vector<uint8_t> blanked = withImage(before, std::vector<uint8_t>(100, 0), 10, 10, 60, 60, false);
  EXPECT_EQ(firstDifference(window(), withImage(blanked, image, 10, 10, 60, 60, true)), "same");
}

// The copy gets its own frame table and background but points to the source's images, so the
// source must outlive it. The far count goes from 3 to 4, for the background alone, and returns to
// 3 when the copy is destroyed.
TEST_F(SpriteTest, ACopySharesTheImagesOwnsNoneAndFreesNone) {
  std::vector<uint8_t> image = testImage(10, 10);
  Sprite source(10, 10, 2, 1, 1);
  source.setFrameData(pointerTo(image), 1);
  source.setCurrentFrame(1);
  source.setTransparent(0);
  uint16_t liveBefore = Sprite::liveCount;
  {
    Sprite copy(source);
    EXPECT_EQ(copy.valid, 1);
    EXPECT_EQ(copy.ownsFrames, 0);
    EXPECT_EQ(copy.transparent, 0);
    EXPECT_EQ(copy.currentFrame, 1);
    EXPECT_EQ(copy.frameCount, 2);
    EXPECT_EQ(copy.frames[0], source.frames[0]);
    EXPECT_EQ(copy.frames[1], source.frames[1]);
    EXPECT_NE(copy.frames, source.frames);
    EXPECT_NE(copy.background, source.background);
    EXPECT_EQ(farBlocks(), 4u);
    EXPECT_EQ(Sprite::liveCount, liveBefore + 1);
  }
  EXPECT_EQ(Sprite::liveCount, liveBefore);
  EXPECT_EQ(farBlocks(), 3u);
  EXPECT_EQ(source.frames[1][1], image[1]);
}

// The copy takes over the drawn flag together with the saved pixels, so it can erase the picture
// that the source drew. At x = -3 this has to hold for wrapped offsets too.
TEST_F(SpriteTest, ACopyOfADrawnSpriteIsDrawnOverTheSameBackground) {
  std::vector<uint8_t> image = testImage(10, 10);
  Sprite source(10, 10, 1, 1, 0);
  source.setFrameData(pointerTo(image), 0);
  source.setPosition(-3, 100);
  std::vector<uint8_t> before = fillPattern();
  source.draw();

  Sprite copy(source);
  EXPECT_EQ(copy.drawn, 1);
  EXPECT_EQ(copy.x, -3);
  copy.erase();
  EXPECT_EQ(firstDifference(window(), before), "same");
}

TEST_F(SpriteTest, AssignmentReleasesTheTargetAndLeavesBothPicturesAlone) {
  std::vector<uint8_t> image = testImage(10, 10);
  Sprite source(10, 10, 2, 1, 1);
  source.setFrameData(pointerTo(image), 0);
  std::vector<uint8_t> bigImage = testImage(20, 20);
  Sprite target(20, 20, 3, 1, 1);
  target.setPosition(100, 100);
  target.setFrameData(pointerTo(bigImage), 0);
  fillPattern();
  source.draw();
  target.draw();
  std::vector<uint8_t> shown = window();
  // The source holds two images and a background, the target three images and a background.
  EXPECT_EQ(farBlocks(), 3u + 4u);
  uint16_t liveBefore = Sprite::liveCount;

  // Assignment frees the target's four blocks and allocates one, a background of its own, since
  // the images are now shared. The target's old picture is not erased: it stays at (100, 100)
  // while the target takes the source's position and drawn flag.
  target = source;
  EXPECT_EQ(Sprite::liveCount, liveBefore);
  EXPECT_EQ(firstDifference(window(), shown), "same");
  EXPECT_EQ(farBlocks(), 3u + 1u);
  EXPECT_EQ(nearBlocks(), 2u);
  EXPECT_EQ(target.valid, 1);
  EXPECT_EQ(target.ownsFrames, 0);
  EXPECT_EQ(target.width, 10);
  EXPECT_EQ(target.frameCount, 2);
  EXPECT_EQ(target.frames[0], source.frames[0]);
  EXPECT_EQ(target.drawn, 1);
  EXPECT_EQ(target.x, 0);
}

// Releasing the target first would here destroy the source as well. Table, images, background and
// ownership must all stay the same, and the final erase shows that the saved pixels survived too.
TEST_F(SpriteTest, AssigningASpriteToItselfKeepsItWhole) {
  std::vector<uint8_t> image = testImage(10, 10);
  Sprite sprite(10, 10, 2, 1, 1);
  sprite.setFrameData(pointerTo(image), 0);
  sprite.setPosition(30, 40);
  std::vector<uint8_t> before = fillPattern();
  sprite.draw();
  FarPointer* table = sprite.frames;
  FarPointer firstImage = sprite.frames[0];
  FarPointer saved = sprite.background;

  Sprite& same = sprite;
  sprite = same;
  EXPECT_EQ(sprite.valid, 1);
  EXPECT_EQ(sprite.ownsFrames, 1);
  EXPECT_EQ(sprite.frames, table);
  EXPECT_EQ(sprite.frames[0], firstImage);
  EXPECT_EQ(sprite.background, saved);
  EXPECT_EQ(sprite.drawn, 1);
  EXPECT_EQ(farBlocks(), 3u);
  sprite.erase();
  EXPECT_EQ(firstDifference(window(), before), "same");
}

TEST_F(SpriteTest, EveryFailedAllocationOfTheConstructorLeavesAnInvalidSpriteThatFreesCleanly) {
  // A 10 x 10 sprite of two owned frames and a background asks the near heap for its
  // table, then the far heap for two images and the background.
  struct Failure {
    bool nearHeap;
    uint32_t nth;
  };
  // In order: the frame table, the first image, the second image, the background. Each later
  // failure leaves more blocks behind for the destructor to free.
  const Failure failures[] = {{true, 1}, {false, 1}, {false, 2}, {false, 3}};
  for (Failure failure : failures) {
    SCOPED_TRACE(testing::Message() << (failure.nearHeap ? "near" : "far") << " allocation " << failure.nth);
    pc::resetMachine();
    (failure.nearHeap ? pc::machine().nearHeap : pc::machine().farHeap).failAllocation(failure.nth);
    uint16_t liveBefore = Sprite::liveCount;
    {
      Sprite sprite(10, 10, 2, 1, 1);
      EXPECT_EQ(sprite.valid, 0);
      // An invalid sprite is counted like a valid one, because its destructor runs and counts down
      // again.
      EXPECT_EQ(Sprite::liveCount, liveBefore + 1);
      std::vector<uint8_t> before = fillPattern();
      sprite.setPosition(20, 20);
      sprite.draw();
      EXPECT_EQ(firstDifference(window(), before), "same");
      sprite.erase();
    }
    EXPECT_EQ(Sprite::liveCount, liveBefore);
    EXPECT_EQ(farBlocks(), 0u);
    EXPECT_EQ(nearBlocks(), 0u);
  }
}

TEST_F(SpriteTest, AFailedResizeKeepsTheSizeAndDrawsNothingUntilAResizeSucceeds) {
  // Images: 20 x 20; asked for 5 x 5, the second image fails, so the first is a
  // 25-byte block while width and height still say 20 x 20.
  std::vector<uint8_t> big = testImage(20, 20);
  std::vector<uint8_t> small = testImage(5, 5);
  Sprite sprite(20, 20, 2, 1, 1);
  sprite.setFrameData(pointerTo(big), 0);
  sprite.setPosition(10, 10);
  // The count starts at this call, not at the machine's reset: the three far allocations of the
  // constructor do not use it up.
  pc::machine().farHeap.failAllocation(2);
  EXPECT_EQ(sprite.resize(5, 5, 1), 0);
  EXPECT_EQ(sprite.width, 20);
  EXPECT_EQ(sprite.height, 20);
  EXPECT_FALSE(sprite.frames[0].isNull());
  EXPECT_TRUE(sprite.frames[1].isNull());
  EXPECT_FALSE(sprite.background.isNull());

  std::vector<uint8_t> before = fillPattern();
  // The size still says 20 x 20 = 400 bytes, while the block of frame 0 holds 25. Copying by width
  // and height would run past its end.
  sprite.setFrameData(pointerTo(big), 0);
  sprite.draw();
  EXPECT_EQ(sprite.drawn, 1);
  sprite.erase();
  EXPECT_EQ(firstDifference(window(), before), "same");
  // A copy takes the same mismatched frame and size, so drawing and erasing it must leave the
  // screen unchanged as well.
  Sprite copy(sprite);
  copy.draw();
  copy.erase();
  EXPECT_EQ(firstDifference(window(), before), "same");

  // A successful resize brings size and blocks back into step, and the sprite draws again at the
  // position it had.
  EXPECT_EQ(sprite.resize(5, 5, 1), 1);
  sprite.setFrameData(pointerTo(small), 0);
  sprite.draw();
  EXPECT_EQ(firstDifference(window(), withImage(before, small, 5, 5, 10, 10, true)), "same");
}

TEST_F(SpriteTest, AResizeWhoseBackgroundFailsReportsIt) {
  Sprite sprite(10, 10, 1, 1, 1);
  // The resize asks for its one image first, so the second allocation is the background. The new
  // image is then the only far block left, and the width stays at 10.
  pc::machine().farHeap.failAllocation(2);
  EXPECT_EQ(sprite.resize(30, 30, 1), 0);
  EXPECT_TRUE(sprite.background.isNull());
  EXPECT_EQ(sprite.width, 10);
  EXPECT_EQ(farBlocks(), 1u);
}

// The erase is not undone when the table cannot be had, so the sprite ends up undrawn. Count,
// table and borrowed pointers are as before the call.
TEST_F(SpriteTest, AFailedFrameTableLeavesTheFramesAsTheyWere) {
  std::vector<uint8_t> image = testImage(10, 10);
  Sprite sprite(10, 10, 2, 1, 0);
  sprite.setFrameData(pointerTo(image), 1);
  FarPointer* table = sprite.frames;
  fillPattern();
  sprite.draw();
  pc::machine().nearHeap.failAllocation(1);
  EXPECT_EQ(sprite.setFrameCount(5), 0);
  EXPECT_EQ(sprite.drawn, 0);
  EXPECT_EQ(sprite.frameCount, 2);
  EXPECT_EQ(sprite.frames, table);
  EXPECT_EQ(sprite.frames[1], pointerTo(image));
}

TEST_F(SpriteTest, ACopyThatCannotGetItsMemoryIsInvalid) {
  Sprite source(10, 10, 1, 1, 1);
  fillPattern();
  source.draw();
  // There is no reset between the two rounds: an injected failure is used up by the allocation it
  // hits, so in the second round the frame table is allocated normally.
  for (bool nearHeap : {true, false}) {
    SCOPED_TRACE(nearHeap ? "no table" : "no background");
    (nearHeap ? pc::machine().nearHeap : pc::machine().farHeap).failAllocation(1);
    Sprite copy(source);
    EXPECT_EQ(copy.valid, 0);
    EXPECT_EQ(copy.frames == nullptr, nearHeap);
    EXPECT_EQ(copy.background.isNull(), !nearHeap);
    // The copy counts as drawn only when it has a background buffer to take the source's saved
    // pixels. Without one it has nothing to erase with, and the flag is 0.
    EXPECT_EQ(copy.drawn, nearHeap ? 1 : 0);
  }
}

}  // namespace
