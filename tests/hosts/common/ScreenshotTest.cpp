/*
 * Checks how a screen picture is scaled up to a 4:3 shape and saved as a numbered PNG. The scaling
 * tests compare every pixel of the result with its source pixel. The saving tests each start from
 * a fresh scratch folder and put files, links or other entries in it, so the number that must come
 * out is known beforehand. A save gives back the path it wrote, or nothing together with an error
 * text, and the folder is then examined for anything overwritten or left over.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "hosts/common/Screenshot.hpp"
#include "tests/hosts/common/NonRegularFiles.hpp"
#include "tests/support/NumberedImage.hpp"

namespace {

namespace fs = std::filesystem;
using pc::Rgb32;
using pc::ScreenImage;

// A folder of the test's own, removed with its files at the end.
class ScratchFolder {
 public:
  ScratchFolder() {
    // mkdtemp replaces the six X characters in place, so the pattern has to be a writable string
    // and is copied to path_ only afterwards.
    std::string pattern = (fs::temp_directory_path() / "host-parts-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp: " << std::strerror(errno);
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    // A test may end with the folder read-only, and its entries could not be removed then. The
    // error_code overloads keep the destructor from throwing.
    fs::permissions(path_, fs::perms::owner_all, ignored);
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// The size checks come first because the loop indexes by them. An ASSERT that fails here leaves
// only this function, and the calling test goes on.
void expectWidenedBy(const ScreenImage& scaled, const ScreenImage& image, int across, int down) {
  ASSERT_EQ(scaled.width, image.width * across);
  ASSERT_EQ(scaled.height, image.height * down);
  ASSERT_EQ(scaled.pixels.size(), size_t(scaled.width) * scaled.height);
  int wrong = 0;
  for (int y = 0; y < scaled.height; ++y) {
    for (int x = 0; x < scaled.width; ++x) {
      // Integer division maps each block of across by down pixels to one source pixel: with 5 and
      // 6, the scaled pixel 7,13 must equal the source pixel 1,2.
      Rgb32 expected = image.pixels[size_t(y / down) * image.width + x / across];
      // Every mismatch is counted but only the first five are reported one by one, so a wholly
      // wrong picture does not flood the log.
      if (scaled.pixels[size_t(y) * scaled.width + x] != expected && ++wrong <= 5) {
        ADD_FAILURE() << "pixel " << x << "," << y;
      }
    }
  }
  EXPECT_EQ(wrong, 0) << "wrong pixels";
}

TEST(ScreenshotTest, GraphicsPictureIsWidenedFiveAndHeightenedSix) {
  // 320 x 5 by 200 x 6 is 1600 x 1200, which is 4:3.
  ScreenImage image = numberedImage(320, 200);
  expectWidenedBy(pc::aspectCorrectImage(image), image, 5, 6);
}

TEST(ScreenshotTest, TextPictureIsWidenedFiveAndHeightenedTwelve) {
  // With twice the columns on the same 200 lines, the height factor doubles too: 3200 x 2400.
  ScreenImage image = numberedImage(640, 200);
  expectWidenedBy(pc::aspectCorrectImage(image), image, 5, 12);
}

TEST(ScreenshotTest, PictureAlreadyFourByThreeStaysAsItIs) {
  ScreenImage image = numberedImage(4, 3);
  expectWidenedBy(pc::aspectCorrectImage(image), image, 1, 1);
}

std::string contentsOf(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The PNG file read back as 0xFFRRGGBB pixels; a file that is no PNG fails the test.
ScreenImage readPng(const fs::path& path) {
  png_image png;
  // libpng's simplified API wants the structure zeroed and its version set before the first call.
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  ScreenImage image;
  if (!png_image_begin_read_from_file(&png, path.c_str())) {
    ADD_FAILURE() << path << ": " << png.message;
    return image;
  }
  // Blue comes first in memory, so on a little-endian machine each four bytes read as one word
  // with alpha on top and blue at the bottom.
  png.format = PNG_FORMAT_BGRA;
  image.width = int(png.width);
  image.height = int(png.height);
  image.pixels.resize(size_t(png.width) * png.height);
  // A row stride of 0 tells libpng that the rows follow each other without padding, which matches
  // the size given to pixels.
  if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
    ADD_FAILURE() << path << ": " << png.message;
  }
  return image;
}

TEST(ScreenshotTest, SavesTheFourByThreePictureUnderTheFirstFreeNumber) {
  ScratchFolder folder;
  const std::string earlier = "an earlier screenshot";
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // first save looks at the folder.
  std::ofstream(folder.path() / "ball-1.png", std::ios::binary) << earlier;
  ScreenImage image = numberedImage(320, 200);

  std::string error;
  auto first = pc::saveScreenshot(image, "ball", folder.path(), error);
  ASSERT_TRUE(first) << error;
  EXPECT_EQ(*first, folder.path() / "ball-2.png");
  auto second = pc::saveScreenshot(image, "ball", folder.path(), error);
  ASSERT_TRUE(second) << error;
  EXPECT_EQ(*second, folder.path() / "ball-3.png");

  EXPECT_EQ(contentsOf(folder.path() / "ball-1.png"), earlier);
  for (const fs::path& saved : {*first, *second}) {
    ScreenImage read = readPng(saved);
    expectWidenedBy(read, image, 5, 6);
  }
  // Another demo's screenshots count from 1 again.
  auto other = pc::saveScreenshot(image, "figure", folder.path(), error);
  ASSERT_TRUE(other) << error;
  EXPECT_EQ(*other, folder.path() / "figure-1.png");
}

TEST(ScreenshotTest, ScreenshotsAndRecordingsShareTheNumbering) {
  ScratchFolder folder;
  std::ofstream(folder.path() / "ball-1.png") << "a screenshot";
  std::ofstream(folder.path() / "ball-2.gif") << "a recording";
  // The link's target does not exist, so a check that follows links would take number 4 for free.
  std::filesystem::create_symlink("nowhere", folder.path() / "ball-4.gif");
  // Numbers 1 and 2 are taken under two different extensions, and the gap at 3 is used although 4
  // is taken.
  EXPECT_EQ(pc::freeNumberedName(folder.path(), "ball", ".gif"), "ball-3.gif");
  // The last argument counts as taken though no such file exists, so 3 is passed over, then 4
  // because of the link.
  EXPECT_EQ(pc::freeNumberedName(folder.path(), "ball", ".png", "ball-3"), "ball-5.png");
  std::string error;
  auto saved = pc::saveScreenshot(numberedImage(320, 200), "ball", folder.path(), error, "ball-3");
  ASSERT_TRUE(saved) << error;
  EXPECT_EQ(*saved, folder.path() / "ball-5.png");
}

// A name taken by anything, a symbolic link (even one to no file), a FIFO that a
// program reads or a socket, is skipped like any taken name: nothing is written to it
// or through it, and no temporary file is left.
TEST(ScreenshotTest, AnythingInTheWayIsNeverWrittenThrough) {
  ScratchFolder folder;
  fs::path outside = folder.path() / "outside.txt";
  std::ofstream(outside) << "not a screenshot";
  fs::create_symlink(outside, folder.path() / "ball-1.png");
  fs::create_symlink(folder.path() / "missing", folder.path() / "ball-2.png");
  ASSERT_TRUE(pctest::makeFifo(folder.path() / "ball-3.script"));
  // The reader is open before the save, so anything written into the FIFO would show up in readAll
  // below.
  pctest::FifoReader reader(folder.path() / "ball-3.script");
  ASSERT_TRUE(reader.ok());
  ASSERT_TRUE(pctest::makeSocket(folder.path() / "ball-4.gif"));
  std::string error;
  auto saved = pc::saveScreenshot(numberedImage(320, 200), "ball", folder.path(), error);
  ASSERT_TRUE(saved) << error;
  EXPECT_EQ(*saved, folder.path() / "ball-5.png");
  EXPECT_EQ(contentsOf(outside), "not a screenshot");
  EXPECT_FALSE(fs::exists(folder.path() / "missing"));
  EXPECT_EQ(reader.readAll(), "");
  // The six entries are outside.txt, the four things in the way and the new ball-5.png.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 6);
}

TEST(ScreenshotTest, FolderThatCannotTakeTheFileGivesAnErrorAndNoFile) {
  ScratchFolder scratch;
  std::ofstream(scratch.path() / "plain-file") << "x";
  struct Case {
    fs::path folder;
    const char* reason;
  } cases[] = {
      {scratch.path() / "missing", "No such file or directory"},
      {scratch.path() / "plain-file", "Not a directory"},
  };
  for (const Case& c : cases) {
    std::string error;
    auto saved = pc::saveScreenshot(numberedImage(320, 200), "ball", c.folder, error);
    EXPECT_FALSE(saved) << c.folder;
    // The message names the file as it would have been called, number 1 since nothing there is
    // taken, and not a temporary name.
    EXPECT_EQ(error, (c.folder / "ball-1.png").string() + ": " + c.reason);
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(scratch.path()), fs::directory_iterator()), 1);
}

TEST(ScreenshotTest, ReadOnlyFolderGivesAnErrorAndNoFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser writes into read-only folders";
  ScratchFolder folder;
  // Read and search permission still let the folder be listed for a free number; only creating a
  // file in it is refused.
  fs::permissions(folder.path(), fs::perms::owner_read | fs::perms::owner_exec);
  std::string error;
  auto saved = pc::saveScreenshot(numberedImage(320, 200), "ball", folder.path(), error);
  EXPECT_FALSE(saved);
  EXPECT_EQ(error, (folder.path() / "ball-1.png").string() + ": Permission denied");
  fs::permissions(folder.path(), fs::perms::owner_all);
  EXPECT_TRUE(fs::is_empty(folder.path()));
}

}  // namespace
