// A recording as the hosts run one, into a folder of the test's own: its file's name
// is checked when it starts (a folder, a socket or a FIFO that no program reads in the
// way is told then, not after the whole run), and a numbered recording (DEMO-N.gif)
// takes its number when it finishes, so two demos recording in the same folder both
// keep their recordings.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "hosts/recording/Recording.hpp"
#include "machine/Machine.hpp"
#include "tests/hosts/common/NonRegularFiles.hpp"
#include "tests/support/GifReading.hpp"

namespace {

namespace fs = std::filesystem;

// Gives each test an empty folder of its own and a reset machine, so file names and numbers left
// by another test cannot affect it.
class RecordingTest : public testing::Test {
 protected:
  RecordingTest() {
    // mkdtemp overwrites the six X's in place, so the pattern must be a writable string, and
    // folder_ is set only after the call.
    std::string pattern = (fs::temp_directory_path() / "recording-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp: " << std::strerror(errno);
    folder_ = pattern;
    pc::resetMachine();
  }
  ~RecordingTest() override {
    std::error_code ignored;
    // The overload with an error code does not throw; an exception leaving a destructor would end
    // the whole test program.
    fs::remove_all(folder_, ignored);
  }

  // With numberedFor left empty the recording keeps exactly fileName; with "ball" it may move to
  // another number at its finish. Waiting when the ring is full keeps frames from being refused,
  // however slow the encoder is.
  pc::Recording::Options options(const std::string& fileName, const std::string& numberedFor = "") const {
    pc::Recording::Options options;
    options.folder = folder_;
    options.fileName = fileName;
    options.whenFull = pc::EncoderThread::WhenFull::wait;
    options.numberedFor = numberedFor;
    return options;
  }

  fs::path folder_;
};

TEST_F(RecordingTest, TwoDemosRecordingUnderTheSameNumberBothKeepTheirRecordings) {
  std::string error;
  // Both chose ball-1.gif, the first free name when they started.
  auto first = pc::Recording::start(pc::machine(), 0, options("ball-1.gif", "ball"), error);
  ASSERT_NE(first, nullptr) << error;
  auto second = pc::Recording::start(pc::machine(), 0, options("ball-1.gif", "ball"), error);
  ASSERT_NE(second, nullptr) << error;
  // Changes the screen after both have started, so that the observe calls have a new picture to
  // record.
  pc::machine().vga.textScreen.clear(0x1F);
  first->observe(pc::machine(), 100'000);
  second->observe(pc::machine(), 100'000);

  // The order of finishing decides the numbers: the first takes 1, so the second finds it in use
  // and moves to 2.
  ASSERT_TRUE(first->finish(200'000, error)) << error;
  EXPECT_EQ(first->path(), folder_ / "ball-1.gif");
  ASSERT_TRUE(second->finish(300'000, error)) << error;
  EXPECT_EQ(second->path(), folder_ / "ball-2.gif");
  pctest::Gif one = pctest::readGif(folder_ / "ball-1.gif");
  pctest::Gif two = pctest::readGif(folder_ / "ball-2.gif");
  ASSERT_EQ(one.error, "");
  ASSERT_EQ(two.error, "");
  // Times are in microseconds and GIF delays in hundredths of a second: 200,000 / 10,000 = 20, and
  // 300,000 / 10,000 = 30.
  EXPECT_EQ(one.totalCs(), 20);
  EXPECT_EQ(two.totalCs(), 30);
}

TEST_F(RecordingTest, ANumberTakenByAScreenshotMeanwhileMovesTheRecordingToTheNextFree) {
  std::string error;
  auto recording = pc::Recording::start(pc::machine(), 0, options("ball-1.gif", "ball"), error);
  ASSERT_NE(recording, nullptr) << error;
  // A number counts as taken whatever the extension: the PNG blocks 1 and the GIF blocks 2, which
  // leaves 3. Both temporary streams close at the end of their statements, so the files exist
  // before finish looks.
  std::ofstream(folder_ / "ball-1.png") << "a screenshot";
  std::ofstream(folder_ / "ball-2.gif") << "another recording";
  ASSERT_TRUE(recording->finish(100'000, error)) << error;
  EXPECT_EQ(recording->path(), folder_ / "ball-3.gif");
  EXPECT_EQ(pctest::readGif(folder_ / "ball-3.gif").error, "");
  EXPECT_FALSE(fs::exists(folder_ / "ball-1.gif"));
}

TEST_F(RecordingTest, ANameThatCannotBeTakenIsToldWhenTheRecordingStarts) {
  struct Case {
    const char* name;
    // Returns void because ASSERT_TRUE needs that; a failed one leaves only the lambda, not the
    // test.
    void (*inTheWay)(const fs::path& at);
    const char* reason;
  };
  const Case cases[] = {
      {"Socket", [](const fs::path& at) { ASSERT_TRUE(pctest::makeSocket(at)); }, "is a socket"},
      {"FifoThatNoProgramReads", [](const fs::path& at) { ASSERT_TRUE(pctest::makeFifo(at)); },
       "is a FIFO that no program is reading"},
      {"LinkToAFolder", [](const fs::path& at) { fs::create_symlink(at.parent_path(), at); }, "is a folder"},
      {"Folder", [](const fs::path& at) { fs::create_directory(at); }, "is a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the previous case put in the way. The link to the folder is itself removed, not
    // followed.
    fs::remove_all(folder_);
    fs::create_directory(folder_);
    std::ofstream(folder_ / "outside") << "not a recording";
    c.inTheWay(folder_ / "clip.gif");
    std::string error;
    auto recording = pc::Recording::start(pc::machine(), 0, options("clip.gif"), error);
    EXPECT_EQ(recording, nullptr);
    EXPECT_EQ(error, "cannot write " + (folder_ / "clip.gif").string() + ": " + c.reason);
    std::string outside;
    std::getline(std::ifstream(folder_ / "outside"), outside);
    EXPECT_EQ(outside, "not a recording");
    EXPECT_FALSE(fs::exists(folder_ / "missing"));
  }
}

}  // namespace
