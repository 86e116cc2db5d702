#include <gtest/gtest.h>

#include <vector>

#include "hosts/common/PictureScaler.hpp"
#include "tests/support/NumberedImage.hpp"

namespace {

using pc::PictureRect;
using pc::Rgb32;
using pc::ScreenImage;

constexpr Rgb32 untouched = 0x12345678;

// A frame buffer of whole pixels whose rows are padded past its width.
struct FrameBuffer {
  FrameBuffer(int width, int height, int padding)
      : width(width), height(height), pitchPixels(width + padding), pixels(size_t(pitchPixels) * height, untouched) {}
  int width;
  int height;
  int pitchPixels;
  std::vector<Rgb32> pixels;
  Rgb32 at(int x, int y) const { return pixels[size_t(y) * pitchPixels + x]; }
};

// Every pixel of the rectangle is the source pixel under its top left corner, every
// other pixel of the buffer, row padding included, is as it was.
void expectScaled(const FrameBuffer& frame, const ScreenImage& image, const PictureRect& target) {
  int wrong = 0;
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.pitchPixels; ++x) {
      bool inside = x >= target.x && x < target.x + target.width && y >= target.y && y < target.y + target.height;
      Rgb32 expected = untouched;
      if (inside) {
        int sourceX = (x - target.x) * image.width / target.width;
        int sourceY = (y - target.y) * image.height / target.height;
        expected = image.pixels[size_t(sourceY) * image.width + sourceX];
      }
      if (frame.at(x, y) != expected && ++wrong <= 5) {
        ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << frame.at(x, y) << ", not " << expected;
      }
    }
  }
  EXPECT_EQ(wrong, 0) << "wrong pixels";
}

TEST(PictureScalerTest, EveryTargetPixelIsTheSourcePixelUnderItsCorner) {
  struct Case {
    int imageWidth;
    int imageHeight;
    PictureRect target;
  } cases[] = {
      {4, 3, {5, 2, 12, 9}},  // whole multiples
      {4, 3, {3, 1, 10, 7}},  // fractions on both axes
      {5, 2, {0, 0, 5, 2}},   // one to one
      {7, 5, {6, 4, 3, 2}},   // smaller than the source
      {3, 3, {1, 1, 1, 1}},   // one pixel
      {320, 200, {2, 3, 40, 30}}, {320, 200, {20, 10, 533, 400}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.imageWidth << "x" << c.imageHeight << " into " << c.target.width << "x"
                                      << c.target.height << " at " << c.target.x << "," << c.target.y);
    ScreenImage image = numberedImage(c.imageWidth, c.imageHeight);
    FrameBuffer frame(c.target.x + c.target.width + 3, c.target.y + c.target.height + 2, 5);
    pc::PictureScaler scaler;
    scaler.scale(image, c.target, frame.pixels.data(), frame.pitchPixels * int(sizeof(Rgb32)));
    expectScaled(frame, image, c.target);
  }
}

TEST(PictureScalerTest, OneScalerFollowsChangesOfImageAndTarget) {
  // As in a window: the same scaler draws text and graphics pictures into a window
  // that is resized.
  struct Step {
    int imageWidth;
    int imageHeight;
    PictureRect target;
  } steps[] = {
      {8, 4, {1, 1, 12, 9}}, {6, 4, {1, 1, 12, 9}}, {6, 4, {0, 2, 7, 5}}, {8, 4, {0, 2, 7, 5}}, {8, 2, {0, 2, 7, 5}},
  };
  pc::PictureScaler scaler;
  for (const Step& step : steps) {
    SCOPED_TRACE(::testing::Message() << step.imageWidth << "x" << step.imageHeight << " into " << step.target.width
                                      << "x" << step.target.height);
    ScreenImage image = numberedImage(step.imageWidth, step.imageHeight);
    FrameBuffer frame(14, 12, 2);
    scaler.scale(image, step.target, frame.pixels.data(), frame.pitchPixels * int(sizeof(Rgb32)));
    expectScaled(frame, image, step.target);
  }
}

TEST(PictureScalerTest, EmptyImageOrTargetDrawsNothing) {
  pc::PictureScaler scaler;
  FrameBuffer frame(6, 6, 1);
  scaler.scale(ScreenImage{}, {0, 0, 6, 6}, frame.pixels.data(), frame.pitchPixels * int(sizeof(Rgb32)));
  scaler.scale(numberedImage(2, 2), {1, 1, 0, 3}, frame.pixels.data(), frame.pitchPixels * int(sizeof(Rgb32)));
  scaler.scale(numberedImage(2, 2), {1, 1, 3, 0}, frame.pixels.data(), frame.pitchPixels * int(sizeof(Rgb32)));
  for (Rgb32 pixel : frame.pixels) ASSERT_EQ(pixel, untouched);
}

}  // namespace
