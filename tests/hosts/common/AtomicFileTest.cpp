// AtomicFile in a folder of the test's own: while it is written the folder holds no
// entry for it at all (a file with no name), so a kill, even SIGKILL, leaves nothing;
// once committed it is whole under its name, an earlier file replaced or kept as asked,
// a link at the name refused and left as it was, and a file whose name was taken can be
// given another.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "hosts/common/AtomicFile.hpp"

namespace {

namespace fs = std::filesystem;

// Declared first in each test, so it is destroyed last: the AtomicFile is gone before the folder
// is removed.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "atomic-file-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp: " << std::strerror(errno);
    // mkdtemp replaces the X's in the string itself, so the path can be taken only after the call.
    path_ = pattern;
  }
  ~ScratchFolder() {
    // With an error code remove_all reports a failed removal there instead of throwing out of the
    // destructor.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Lists hidden names too, and a link under its own name. Comparing the whole set therefore also
// catches a temporary file left beside the expected one; the set makes the listing order
// irrelevant.
std::set<std::string> entriesOf(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// A file that cannot be opened reads as empty, so a comparison with nonempty text also proves that
// the file exists.
std::string contentsOf(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(AtomicFileTest, WhileBeingWrittenTheFileHasNoNameInItsFolder) {
  ScratchFolder folder;
  pc::AtomicFile file(folder.path(), "clip.gif");
  ASSERT_TRUE(file.ok()) << file.error();
  std::string bytes(100'000, 'x');
  ASSERT_TRUE(file.write(bytes.data(), bytes.size())) << file.error();
  EXPECT_EQ(entriesOf(folder.path()), std::set<std::string>{});
  ASSERT_TRUE(file.commit()) << file.error();
  EXPECT_EQ(entriesOf(folder.path()), std::set<std::string>{"clip.gif"});
  EXPECT_EQ(contentsOf(folder.path() / "clip.gif"), bytes);
}

// The child writes without committing and then sleeps, so SIGKILL hits it while the AtomicFile is
// still open and no destructor can tidy up.
TEST(AtomicFileTest, AProcessKilledWhileWritingLeavesNothing) {
  ScratchFolder folder;
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  if (child == 0) {
    pc::AtomicFile file(folder.path(), "clip.gif");
    std::string bytes(100'000, 'x');
    bool written = file.write(bytes.data(), bytes.size());
    // The byte tells the parent that the write is over; without it the kill could come before
    // there was anything to leave behind.
    ssize_t told = ::write(ready[1], written ? "y" : "n", 1);
    (void)told;
    pause();
    // Should the pause end, the child must not return into the test runner and go on with the
    // tests there.
    _exit(0);
  }
  ASSERT_GT(child, 0);
  char told = 0;
  ASSERT_EQ(read(ready[0], &told, 1), 1);
  EXPECT_EQ(told, 'y');
  kill(child, SIGKILL);
  // Waiting for the child's end ensures that its descriptors are closed before the folder is
  // listed.
  waitpid(child, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
  EXPECT_EQ(entriesOf(folder.path()), std::set<std::string>{});
}

TEST(AtomicFileTest, ADroppedFileLeavesNothingAndTheEarlierFileAsItWas) {
  ScratchFolder folder;
  std::ofstream(folder.path() / "clip.gif") << "earlier";
  {
    // The inner scope destroys the file uncommitted before the folder is checked.
    pc::AtomicFile file(folder.path(), "clip.gif");
    ASSERT_TRUE(file.write("later", 5));
  }
  EXPECT_EQ(entriesOf(folder.path()), std::set<std::string>{"clip.gif"});
  EXPECT_EQ(contentsOf(folder.path() / "clip.gif"), "earlier");
}

TEST(AtomicFileTest, ReplacesAnEarlierFileOrKeepsItAsAsked) {
  struct Case {
    pc::AtomicFile::Replace replace;
    bool committed;
    const char* contents;
  };
  const Case cases[] = {{pc::AtomicFile::Replace::existing, true, "later"},
                        {pc::AtomicFile::Replace::never, false, "earlier"}};
  for (const Case& c : cases) {
    // A new folder for each case, since the first one replaces the earlier file that the second
    // needs.
    ScratchFolder folder;
    std::ofstream(folder.path() / "clip.gif") << "earlier";
    pc::AtomicFile file(folder.path(), "clip.gif");
    ASSERT_TRUE(file.write("later", 5));
    EXPECT_EQ(file.commit(c.replace), c.committed);
    // A refused commit must be told apart from other failures: nameTaken is true just when
    // Replace::never met the existing file.
    EXPECT_EQ(file.nameTaken(), !c.committed);
    EXPECT_EQ(contentsOf(folder.path() / "clip.gif"), c.contents);
    EXPECT_EQ(entriesOf(folder.path()), std::set<std::string>{"clip.gif"});
  }
}

TEST(AtomicFileTest, AFileWhoseNameWasTakenTakesAnother) {
  ScratchFolder folder;
  std::ofstream(folder.path() / "ball-1.gif") << "another demo's";
  pc::AtomicFile file(folder.path(), "ball-1.gif");
  ASSERT_TRUE(file.write("mine", 4));
  ASSERT_FALSE(file.commit(pc::AtomicFile::Replace::never));
  ASSERT_TRUE(file.nameTaken());
  // The bytes are written only once: the refused commit keeps them, and commitAs puts the same
  // content under the new name, which path() then reports.
  ASSERT_TRUE(file.commitAs("ball-2.gif", pc::AtomicFile::Replace::never)) << file.error();
  EXPECT_EQ(file.path(), folder.path() / "ball-2.gif");
  EXPECT_EQ(contentsOf(folder.path() / "ball-1.gif"), "another demo's");
  EXPECT_EQ(contentsOf(folder.path() / "ball-2.gif"), "mine");
  EXPECT_EQ(entriesOf(folder.path()), (std::set<std::string>{"ball-1.gif", "ball-2.gif"}));
}

// Both modes must refuse, even the one that replaces files. The link's target lies in the same
// folder, so its contents show that nothing was written through the link.
TEST(AtomicFileTest, ALinkAtTheNameIsRefusedAndLeftAsItWas) {
  for (auto replace : {pc::AtomicFile::Replace::existing, pc::AtomicFile::Replace::never}) {
    ScratchFolder folder;
    std::ofstream(folder.path() / "outside.txt") << "not a recording";
    fs::create_symlink(folder.path() / "outside.txt", folder.path() / "clip.gif");
    pc::AtomicFile file(folder.path(), "clip.gif");
    ASSERT_TRUE(file.write("later", 5));
    EXPECT_FALSE(file.commit(replace));
    EXPECT_EQ(file.error(), (folder.path() / "clip.gif").string() + ": is a symbolic link, which is not followed");
    EXPECT_TRUE(fs::is_symlink(folder.path() / "clip.gif"));
    EXPECT_EQ(contentsOf(folder.path() / "outside.txt"), "not a recording");
    EXPECT_EQ(entriesOf(folder.path()), (std::set<std::string>{"clip.gif", "outside.txt"}));
  }
}

}  // namespace
