// ClippedSprite against a fresh machine: the clip results and the picture at and beyond
// every edge, the clamping of the clip rectangle, the background saved and restored at
// the same buffer bytes, and the clip results kept from draw to erase.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "machine/Machine.hpp"
#include "sprite/ClippedSprite.hpp"
#include "tests/sprite/ScreenFixture.hpp"

namespace {

using spritetest::firstDifference;
using spritetest::pointerTo;
using spritetest::Rect;
using spritetest::testImage;
using spritetest::withImage;

using ClippedSpriteTest = spritetest::ScreenFixture;

// The edges are inclusive: 319 and 199 are the last column and row.
const Rect wholeScreen{0, 0, 319, 199};

// A position and the clip results expected there: the columns and rows cut off at the left and
// top, then the size of what remains to be shown.
struct ClipCase {
  int16_t x, y;
  int16_t skipX, skipY, visibleWidth, visibleHeight;
};

// GoogleTest finds this by argument-dependent lookup and names a failing case by its position
// instead of its bytes.
void PrintTo(const ClipCase& c, std::ostream* out) { *out << "(" << c.x << ", " << c.y << ")"; }

// A 10 x 10 sprite against the default rectangle. Where the horizontal clip ends the
// operation, the vertical results keep their initial 0.
const ClipCase clipCases[] = {
    {-9, 50, 9, 0, 1, 10},   {-10, 50, 10, 0, 0, 0},   {310, 50, 0, 0, 10, 10}, {311, 50, 0, 0, 9, 10},
    {320, 50, 0, 0, 0, 10},  {321, 50, 0, 0, 0, 0},    {50, -9, 0, 9, 10, 1},   {50, -10, 0, 10, 10, 0},
    {50, 190, 0, 0, 10, 10}, {50, 191, 0, 0, 10, 9},   {50, 200, 0, 0, 10, 0},  {50, 201, 0, 0, 10, 0},
    {-5, -5, 5, 5, 5, 5},    {315, 195, 0, 0, 5, 5},   {0, 0, 0, 0, 10, 10},    {-32768, 50, 32767, 0, 0, 0},
    {32760, 50, 0, 0, 0, 0}, {50, 32760, 0, 0, 10, 0},
};

// With ten columns, x = 310 ends at column 319 and shows whole, while 311 loses one. At x = 320
// the width is 0 but the vertical clip still runs and gives height 10; at 321 and at -10 the
// horizontal clip ends the work, so the height stays 0. For x = -32768 the expected skip is 32767,
// the largest int16_t.
class ClipAtTheEdges : public spritetest::ScreenFixture, public testing::WithParamInterface<ClipCase> {};

INSTANTIATE_TEST_SUITE_P(TenByTen, ClipAtTheEdges, testing::ValuesIn(clipCases));

TEST_P(ClipAtTheEdges, DrawsOnlyTheOnScreenPartAndEraseRestoresIt) {
  const ClipCase& c = GetParam();
  std::vector<uint8_t> image = testImage(10, 10);
  // One frame, background saved, frames not owned: the sprite borrows the image, which is declared
  // first and so outlives it.
  ClippedSprite sprite(10, 10, 1, 1, 0);
  sprite.setFrameData(pointerTo(image), 0);
  sprite.setPosition(c.x, c.y);
  std::vector<uint8_t> before = fillPattern();

  sprite.draw();
  EXPECT_EQ(sprite.skipX, c.skipX);
  EXPECT_EQ(sprite.skipY, c.skipY);
  EXPECT_EQ(sprite.visibleWidth, c.visibleWidth);
  EXPECT_EQ(sprite.visibleHeight, c.visibleHeight);
  // The flag records that draw ran, not that a pixel showed: it is 1 even for the places wholly
  // off the screen.
  EXPECT_EQ(sprite.drawn, 1);
  // The true asks for the picture with transparent pixels left out, the sprite's default; the
  // tests that call setTransparent(0) pass false.
  EXPECT_EQ(firstDifference(window(), withImage(before, image, 10, 10, c.x, c.y, true, &wholeScreen)), "same");

  sprite.erase();
  EXPECT_EQ(sprite.drawn, 0);
  EXPECT_EQ(firstDifference(window(), before), "same");
}

TEST_F(ClippedSpriteTest, AtXMinusNineOnlyTheLastColumnShowsAtColumnZero) {
  std::vector<uint8_t> image = testImage(10, 10);
  ClippedSprite sprite(10, 10, 1, 1, 0);
  sprite.setTransparent(0);
  sprite.setFrameData(pointerTo(image), 0);
  sprite.setPosition(-9, 20);
  std::vector<uint8_t> before = fillPattern();
  sprite.draw();
  // Byte r * 10 + 9 is the last of image row r. For row 3, image[39] must be at column 0 of screen
  // row 23.
  for (int r = 0; r < 10; ++r) EXPECT_EQ(at(0, 20 + r), image[r * 10 + 9]) << "row " << r;
  // This pixel lies directly before (0, 20) in video memory. A draw that did not cut the nine
  // hidden columns would start at offset 6391 and overwrite it at 6399.
  EXPECT_EQ(at(319, 19), before[19 * 320 + 319]);
}

TEST_F(ClippedSpriteTest, TheVisiblePixelAtColumnCRowRIsSavedAtByteRTimesWidthPlusC) {
  std::vector<uint8_t> image = testImage(10, 10);
  ClippedSprite sprite(10, 10, 1, 1, 0);
  sprite.setFrameData(pointerTo(image), 0);
  sprite.setPosition(-5, -3);
  std::vector<uint8_t> before = fillPattern();
  sprite.draw();
  for (int r = 0; r < 10; ++r) {
    for (int c = 0; c < 10; ++c) {
      // The buffer keeps the sprite's own layout and is not packed to the visible part. At (-5,
      // -3) the first visible pixel is column 5 of row 3, so byte 35 holds screen pixel (0, 0).
      // Bytes of hidden pixels must still be 0.
      uint8_t expected = r >= 3 && c >= 5 ? before[size_t(r - 3) * 320 + (c - 5)] : 0;
      EXPECT_EQ(sprite.background[uint16_t(r * 10 + c)], expected) << "column " << c << " row " << r;
    }
  }
}

TEST_F(ClippedSpriteTest, ASpriteWiderThanTheRectangleShowsTheRectanglesWidth) {
  std::vector<uint8_t> image = testImage(100, 40);
  ClippedSprite sprite(100, 40, 1, 1, 0);
  sprite.setTransparent(0);
  // The sprite covers columns 80 to 179 and rows 45 to 84, so this rectangle cuts it on all four
  // sides, leaving 50 columns and 31 rows.
  sprite.setClipRect(100, 50, 149, 80);
  sprite.setFrameData(pointerTo(image), 0);
  sprite.setPosition(80, 45);
  std::vector<uint8_t> before = fillPattern();
  sprite.draw();
  EXPECT_EQ(sprite.skipX, 20);
  EXPECT_EQ(sprite.visibleWidth, 149 - 100 + 1);
  EXPECT_EQ(sprite.skipY, 5);
  EXPECT_EQ(sprite.visibleHeight, 80 - 50 + 1);
  const Rect rect{100, 50, 149, 80};
  EXPECT_EQ(firstDifference(window(), withImage(before, image, 100, 40, 80, 45, false, &rect)), "same");
  sprite.erase();
  EXPECT_EQ(firstDifference(window(), before), "same");
}

TEST_F(ClippedSpriteTest, SetClipRectClampsToTheScreen) {
  struct Clamp {
    int16_t left, top, right, bottom;
    Rect stored;
  };
  // A negative left or top becomes 0. A right or bottom that is zero, negative or past the screen
  // becomes the last column or row. A left or top beyond the screen is kept, so 400, 300 with 5, 5
  // stays a rectangle turned inside out.
  const Clamp clamps[] = {
      {-5, -5, 400, 300, {0, 0, 319, 199}}, {10, 20, 0, 0, {10, 20, 319, 199}}, {0, 0, 319, 100, {0, 0, 319, 100}},
      {0, 0, 150, 250, {0, 0, 150, 199}},   {0, 0, 320, 200, {0, 0, 319, 199}}, {-1, -1, -1, -1, {0, 0, 319, 199}},
      {1, 1, 1, 1, {1, 1, 1, 1}},           {400, 300, 5, 5, {400, 300, 5, 5}},
  };
  ClippedSprite sprite(10, 10, 1, 1, 0);
  // A new sprite clips to the whole screen until setClipRect is called.
  EXPECT_EQ(sprite.clipLeft, 0);
  EXPECT_EQ(sprite.clipTop, 0);
  EXPECT_EQ(sprite.clipRight, 319);
  EXPECT_EQ(sprite.clipBottom, 199);
  for (const Clamp& c : clamps) {
    SCOPED_TRACE(testing::Message() << c.left << ", " << c.top << ", " << c.right << ", " << c.bottom);
    sprite.setClipRect(c.left, c.top, c.right, c.bottom);
    EXPECT_EQ(sprite.clipLeft, c.stored.left);
    EXPECT_EQ(sprite.clipTop, c.stored.top);
    EXPECT_EQ(sprite.clipRight, c.stored.right);
    EXPECT_EQ(sprite.clipBottom, c.stored.bottom);
  }
}

TEST_F(ClippedSpriteTest, ARectangleTurnedInsideOutShowsNothing) {
  std::vector<uint8_t> image = testImage(10, 10);
  ClippedSprite sprite(10, 10, 1, 1, 0);
  sprite.setFrameData(pointerTo(image), 0);
  sprite.setClipRect(200, 150, 100, 50);
  std::vector<uint8_t> before = fillPattern();
  // With y = x - 50 the sprite lies across the right and bottom edges (columns 95 to 104, rows 45
  // to 54), then between the swapped edges, then across the left and top ones (columns 195 to 204,
  // rows 145 to 154).
  for (int16_t x : {95, 150, 195}) {
    sprite.moveTo(x, int16_t(x - 50), 0);
    sprite.draw();
    EXPECT_EQ(firstDifference(window(), before), "same");
    sprite.erase();
  }
}

TEST_F(ClippedSpriteTest, AClipChangeBetweenDrawAndEraseDoesNotChangeWhatEraseRestores) {
  std::vector<uint8_t> image = testImage(10, 10);
  ClippedSprite sprite(10, 10, 1, 1, 0);
  sprite.setFrameData(pointerTo(image), 0);
  sprite.setPosition(-4, 60);
  std::vector<uint8_t> before = fillPattern();
  sprite.draw();
  // The draw showed columns 0 to 5 and rows 60 to 69. If erase clipped again with this rectangle,
  // it would restore only columns 0 to 2 and rows 60 to 62 and leave the rest of the ball image
  // behind.
  sprite.setClipRect(0, 0, 2, 62);
  sprite.erase();
  EXPECT_EQ(firstDifference(window(), before), "same");

  // The new rectangle takes effect at the next draw, which shows a 3 x 3 corner.
  sprite.draw();
  const Rect narrow{0, 0, 2, 62};
  EXPECT_EQ(firstDifference(window(), withImage(before, image, 10, 10, -4, 60, true, &narrow)), "same");
}

TEST_F(ClippedSpriteTest, TheBaseClassOperationsClipThroughTheVirtualTable) {
  std::vector<uint8_t> image = testImage(10, 10);
  ClippedSprite clipped(10, 10, 2, 1, 0);
  // The calls below see only a Sprite, so their erasing and redrawing respects the screen edge
  // only if it reaches ClippedSprite's overrides.
  Sprite& sprite = clipped;
  sprite.setFrameData(pointerTo(image), 0);
  sprite.setFrameData(pointerTo(image), 1);
  sprite.setPosition(-3, 40);
  std::vector<uint8_t> before = fillPattern();
  sprite.draw();
  sprite.moveBy(-2, 1);
  sprite.setCurrentFrame(1);
  // One comparison covers both steps: the old picture at (-3, 40) must be gone and the new one be
  // at (-5, 41). Both frames lend the same image, so the frame change must not alter the picture.
  EXPECT_EQ(firstDifference(window(), withImage(before, image, 10, 10, -5, 41, true, &wholeScreen)), "same");
  // Even an unchanged frame count takes the drawn sprite off the screen, as does the resize to the
  // same size below.
  EXPECT_EQ(sprite.setFrameCount(2), 1);
  EXPECT_EQ(firstDifference(window(), before), "same");
  sprite.draw();
  EXPECT_EQ(sprite.resize(10, 10, 1), 1);
  EXPECT_EQ(firstDifference(window(), before), "same");
}

TEST_F(ClippedSpriteTest, ACopyOfADrawnClippedSpriteRestoresTheSameRectangle) {
  std::vector<uint8_t> image = testImage(10, 10);
  ClippedSprite source(10, 10, 1, 1, 0);
  source.setFrameData(pointerTo(image), 0);
  // With the right edge at 315, a sprite at (310, 195) shows 315 - 310 + 1 = 6 columns and 199 -
  // 195 + 1 = 5 rows.
  source.setClipRect(0, 0, 315, 199);
  source.setPosition(310, 195);
  std::vector<uint8_t> before = fillPattern();
  source.draw();
  uint16_t liveBefore = Sprite::liveCount;

  ClippedSprite copy(source);
  EXPECT_EQ(Sprite::liveCount, liveBefore + 1);
  EXPECT_EQ(copy.clipRight, 315);
  EXPECT_EQ(copy.visibleWidth, 6);
  EXPECT_EQ(copy.visibleHeight, 5);
  EXPECT_EQ(copy.drawn, 1);
  // This works only if the copy took over the saved pixels together with the clip results and the
  // drawn flag.
  copy.erase();
  EXPECT_EQ(firstDifference(window(), before), "same");
}

TEST_F(ClippedSpriteTest, AssignmentTakesTheClipRectangleAndSelfAssignmentKeepsEverything) {
  std::vector<uint8_t> image = testImage(10, 10);
  ClippedSprite source(10, 10, 1, 1, 1);
  source.setClipRect(5, 6, 100, 110);
  ClippedSprite target(30, 30, 2, 1, 1);
  uint16_t liveBefore = Sprite::liveCount;
  target = source;
  EXPECT_EQ(Sprite::liveCount, liveBefore);
  EXPECT_EQ(target.clipLeft, 5);
  EXPECT_EQ(target.clipBottom, 110);
  EXPECT_EQ(target.width, 10);
  // The target owned its frames before; after the assignment it borrows the source's, so the
  // source has to outlive its use of them.
  EXPECT_EQ(target.ownsFrames, 0);
  EXPECT_EQ(target.frames[0], source.frames[0]);
  // The source holds an image and a background buffer, the target only a background buffer. The
  // target's two former images must have been released.
  EXPECT_EQ(farBlocks(), 2u + 1u);

  source.setFrameData(pointerTo(image), 0);
  source.setPosition(-2, 7);
  std::vector<uint8_t> before = fillPattern();
  source.draw();
  ClippedSprite& same = source;
  // Treated like any other assignment, this would turn the owner into a borrower of its own
  // frames. The sprite is drawn at this point, so its saved background must survive too.
  source = same;
  EXPECT_EQ(source.ownsFrames, 1);
  EXPECT_EQ(source.drawn, 1);
  // The left clip edge is 5 and x is -2, so seven columns are cut.
  EXPECT_EQ(source.skipX, 7);
  source.erase();
  EXPECT_EQ(firstDifference(window(), before), "same");
}

TEST_F(ClippedSpriteTest, AnEraseAfterAResizeToASmallerBufferAndADrawWithoutImageRestoresNothing) {
  // The draw before the resize found a 20 x 20 rectangle; the draw after it finds no
  // image and forgets those results, so the erase that follows writes nothing, neither
  // from the new 10 x 10 buffer nor across the edges.
  struct Place {
    int16_t x, y;
  };
  // The first place shows all 20 x 20 pixels, the second 5 columns at the left edge, the third 16
  // columns and 14 rows in the corner.
  const Place places[] = {{30, 30}, {-15, 30}, {-4, -6}};
  std::vector<uint8_t> image = testImage(20, 20);
  for (Place place : places) {
    SCOPED_TRACE(testing::Message() << "(" << place.x << ", " << place.y << ")");
    // The previous round's sprite is already destroyed here, so none of its heap blocks are in use
    // when the machine is reset.
    pc::resetMachine();
    ClippedSprite sprite(20, 20, 1, 1, 0);
    sprite.setFrameData(pointerTo(image), 0);
    sprite.setPosition(place.x, place.y);
    std::vector<uint8_t> before = fillPattern();
    sprite.draw();
    EXPECT_EQ(sprite.resize(10, 10, 1), 1);
    EXPECT_EQ(firstDifference(window(), before), "same");

    sprite.setFrameData(FarPointer{}, 0);
    sprite.draw();
    // A draw without an image still sets the drawn flag, so erase does go ahead. Leftover results
    // for 20 x 20 pixels would make it read 400 bytes from a buffer of 100.
    sprite.erase();
    EXPECT_EQ(firstDifference(window(), before), "same");
  }
}

TEST_F(ClippedSpriteTest, AfterAFailedResizeNothingIsDrawnOrErased) {
  std::vector<uint8_t> image = testImage(20, 20);
  ClippedSprite sprite(20, 20, 2, 1, 1);
  sprite.setFrameData(pointerTo(image), 0);
  // The second far allocation of the resize fails, after a first one has succeeded, so the sprite
  // is caught halfway through replacing its two images and its background buffer.
  pc::machine().farHeap.failAllocation(2);
  EXPECT_EQ(sprite.resize(5, 5, 1), 0);
  sprite.setPosition(-3, -3);
  std::vector<uint8_t> before = fillPattern();
  sprite.draw();
  sprite.erase();
  EXPECT_EQ(firstDifference(window(), before), "same");
}

// A draw that finds no image (a borrowed frame set to null) after a draw that showed
// one, at places where the earlier rectangle would wrap across the edges of the screen.
class DrawWithoutImage : public spritetest::ScreenFixture, public testing::WithParamInterface<ClipCase> {};

// The expected clip results are zero throughout, also for (50, 50), where a whole sprite would fit
// on the screen.
const ClipCase placesWithoutImage[] = {
    {-2, -2, 0, 0, 0, 0}, {315, 195, 0, 0, 0, 0}, {-9, 100, 0, 0, 0, 0}, {100, 199, 0, 0, 0, 0}, {50, 50, 0, 0, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(AfterADrawAtTenTen, DrawWithoutImage, testing::ValuesIn(placesWithoutImage));

TEST_P(DrawWithoutImage, LeavesNoClipResultsAndItsEraseRestoresNothing) {
  const ClipCase& c = GetParam();
  std::vector<uint8_t> image = testImage(10, 10);
  ClippedSprite sprite(10, 10, 1, 1, 0);
  sprite.setFrameData(pointerTo(image), 0);
  sprite.setPosition(10, 10);
  // This draw leaves full 10 x 10 clip results and a filled background buffer, which the later
  // draw without an image must not reuse.
  sprite.draw();
  sprite.erase();
  sprite.setFrameData(FarPointer{}, 0);
  sprite.setPosition(c.x, c.y);
  // The pattern is laid down after the first draw, so the buffer holds older pixels and a wrong
  // restore would show.
  std::vector<uint8_t> before = fillPattern();

  sprite.draw();
  EXPECT_EQ(sprite.drawn, 1);
  EXPECT_EQ(sprite.skipX, c.skipX);
  EXPECT_EQ(sprite.skipY, c.skipY);
  EXPECT_EQ(sprite.visibleWidth, c.visibleWidth);
  EXPECT_EQ(sprite.visibleHeight, c.visibleHeight);
  sprite.erase();
  EXPECT_EQ(sprite.drawn, 0);
  EXPECT_EQ(firstDifference(window(), before), "same");
}

}  // namespace
