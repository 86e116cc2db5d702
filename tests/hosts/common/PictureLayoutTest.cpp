#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>

#include "hosts/common/PictureLayout.hpp"
#include "tests/support/PictureRectPrinting.hpp"

namespace {

using pc::PictureRect;

TEST(PictureLayoutTest, PictureInWindowsOfKnownSizes) {
  struct Case {
    int width;
    int height;
    PictureRect picture;
  } cases[] = {
      {960, 720, {0, 0, 960, 720}},     // exactly 4:3
      {1280, 720, {160, 0, 960, 720}},  // wide: bars left and right
      {800, 800, {0, 100, 800, 600}},   // square: bars top and bottom
      {320, 240, {0, 0, 320, 240}},     //
      {640, 400, {53, 0, 533, 400}},    // width rounded, height filled
      {1280, 721, {159, 0, 961, 721}},
      {1920, 1080, {240, 0, 1440, 1080}},
      {1, 1, {0, 0, 1, 1}},  // never empty
      {2, 1, {0, 0, 1, 1}},
      {1, 1000, {0, 499, 1, 1}},
      {1001, 751, {0, 0, 1001, 751}},  // odd sizes all but 4:3
      {1023, 767, {0, 0, 1023, 767}},
      {641, 481, {0, 0, 641, 481}},
      {999, 999, {0, 125, 999, 749}},
      {1001, 1001, {0, 125, 1001, 751}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pc::pictureRectIn(c.width, c.height), c.picture) << c.width << "x" << c.height;
  }
}

// For every window: the picture lies inside it, centred, 4:3 to within a pixel, and as
// large as fits (it touches the window on two opposite sides).
TEST(PictureLayoutTest, PictureIsTheLargestCentredFourByThreeRectangleInAnyWindow) {
  for (int windowWidth = 1; windowWidth <= 700; ++windowWidth) {
    for (int windowHeight = 1; windowHeight <= 700; ++windowHeight) {
      PictureRect picture = pc::pictureRectIn(windowWidth, windowHeight);
      SCOPED_TRACE(::testing::Message() << "window " << windowWidth << "x" << windowHeight);
      ASSERT_GE(picture.x, 0);
      ASSERT_GE(picture.y, 0);
      ASSERT_LE(picture.x + picture.width, windowWidth);
      ASSERT_LE(picture.y + picture.height, windowHeight);
      int leftBar = picture.x;
      int rightBar = windowWidth - picture.x - picture.width;
      int topBar = picture.y;
      int bottomBar = windowHeight - picture.y - picture.height;
      ASSERT_TRUE(rightBar == leftBar || rightBar == leftBar + 1) << leftBar << " and " << rightBar;
      ASSERT_TRUE(bottomBar == topBar || bottomBar == topBar + 1) << topBar << " and " << bottomBar;
      // Height within a pixel of three quarters of the width.
      ASSERT_LE(std::abs(picture.height * 4 - picture.width * 3), 4) << picture.width << "x" << picture.height;
      ASSERT_TRUE(picture.width == windowWidth || picture.height == windowHeight ||
                  (picture.width <= 1 && picture.height <= 1))
          << picture.width << "x" << picture.height;
    }
  }
}

TEST(PictureLayoutTest, IntegerScaleTakesTheLargestWholeFactorsNearestTheMonitorsShape) {
  struct Case {
    int windowWidth;
    int windowHeight;
    int sourceWidth;
    int sourceHeight;
    pc::WholeFactors factors;
    PictureRect picture;
  } cases[] = {
      {960, 720, 320, 200, {3, 3}, {0, 60, 960, 600}},            // 3.6 down: 4 does not fit, 3 does
      {1280, 1024, 320, 200, {4, 5}, {0, 12, 1280, 1000}},        // 4.8: 5
      {1920, 1080, 320, 200, {4, 5}, {320, 40, 1280, 1000}},      // 6 by 7 and 5 by 6 too tall
      {1600, 1200, 320, 200, {5, 6}, {0, 0, 1600, 1200}},         // the exact shape
      {320, 240, 320, 200, {1, 1}, {0, 20, 320, 200}},            // 1.2: 1
      {960, 720, 640, 200, {1, 2}, {160, 160, 640, 400}},         // text, 2.4: 2
      {1920, 1080, 640, 200, {2, 5}, {320, 40, 1280, 1000}},      // text, 4.8: 5
      {320, 240, 640, 200, {0, 0}, {0, 0, 320, 240}},             // too narrow: the 4:3 fit
      {960, 199, 320, 200, {0, 0}, pc::pictureRectIn(960, 199)},  // too low
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.sourceWidth << "x" << c.sourceHeight << " in " << c.windowWidth << "x"
                                      << c.windowHeight);
    EXPECT_EQ(pc::wholeFactorsIn(c.windowWidth, c.windowHeight, c.sourceWidth, c.sourceHeight), c.factors);
    EXPECT_EQ(
        pc::pictureRectFor(pc::PictureScale::integer, c.windowWidth, c.windowHeight, c.sourceWidth, c.sourceHeight),
        c.picture);
    EXPECT_EQ(pc::pictureRectFor(pc::PictureScale::fit, c.windowWidth, c.windowHeight, c.sourceWidth, c.sourceHeight),
              pc::pictureRectIn(c.windowWidth, c.windowHeight));
  }
}

// For every window: whole factors fit it, down is one of the two whole numbers around
// 1.2 times across, and no larger factor across would fit.
TEST(PictureLayoutTest, IntegerScaleFitsEveryWindowAndIsTheLargest) {
  for (int windowWidth = 320; windowWidth <= 2000; windowWidth += 7) {
    for (int windowHeight = 200; windowHeight <= 1300; windowHeight += 11) {
      pc::WholeFactors f = pc::wholeFactorsIn(windowWidth, windowHeight, 320, 200);
      SCOPED_TRACE(::testing::Message() << "window " << windowWidth << "x" << windowHeight);
      ASSERT_GE(f.across, 1);
      ASSERT_LE(f.across * 320, windowWidth);
      ASSERT_LE(f.down * 200, windowHeight);
      ASSERT_LE(std::abs(f.down * 5 - f.across * 6), 5) << f.across << " by " << f.down;
      int larger = f.across + 1;
      int lowestDown = larger * 6 / 5;
      ASSERT_TRUE(larger * 320 > windowWidth || lowestDown * 200 > windowHeight) << "across " << larger << " fits";
    }
  }
}

TEST(PictureLayoutTest, PositionOnThePicture) {
  const PictureRect picture{160, 20, 101, 41};  // odd sizes have a centre pixel
  struct Case {
    int x;
    int y;
    double pictureX;
    double pictureY;
  } cases[] = {
      {160, 20, 0.0, 0.0},    // top left corner
      {260, 60, 1.0, 1.0},    // bottom right corner
      {260, 20, 1.0, 0.0},    //
      {160, 60, 0.0, 1.0},    //
      {210, 40, 0.5, 0.5},    // centre
      {185, 30, 0.25, 0.25},  //
      {0, 0, 0.0, 0.0},       // in the bars and beyond the window: the nearest edge
      {-50, 40, 0.0, 0.5},    //
      {5000, 40, 1.0, 0.5},   //
      {210, -1, 0.5, 0.0},    //
      {210, 61, 0.5, 1.0},    //
      {9999, 9999, 1.0, 1.0},
  };
  for (const Case& c : cases) {
    pc::PicturePosition position = pc::positionOnPicture(picture, c.x, c.y);
    EXPECT_DOUBLE_EQ(position.x, c.pictureX) << c.x << "," << c.y;
    EXPECT_DOUBLE_EQ(position.y, c.pictureY) << c.x << "," << c.y;
  }
}

TEST(PictureLayoutTest, PictureOfOnePixelIsAllCentre) {
  pc::PicturePosition position = pc::positionOnPicture({3, 4, 1, 1}, 100, -100);
  EXPECT_DOUBLE_EQ(position.x, 0.5);
  EXPECT_DOUBLE_EQ(position.y, 0.5);
}

}  // namespace
