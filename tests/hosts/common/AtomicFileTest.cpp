// AtomicFile in a folder of the test's own: while it is written the folder holds no
// entry for it at all (a file with no name), so a kill, even SIGKILL, leaves nothing;
// once committed it is whole under its name, an earlier file replaced or kept as asked,
// and a file whose name was taken can be given another. What stands at the name decides
// the rest, for every kind of thing that can stand there: a device or a FIFO is written
// in place, a link followed, anything else refused and left as it was.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "hosts/common/AtomicFile.hpp"
#include "tests/hosts/common/NonRegularFiles.hpp"

namespace {

namespace fs = std::filesystem;
using pctest::FifoReader;
using pctest::listing;
using pctest::makeDevice;
using pctest::makeFifo;
using pctest::makeSocket;

// A new, empty folder for one test, removed with its contents when the object goes out of scope.
// Declare it before the AtomicFile, so that the file is destroyed first.
class ScratchFolder {
 public:
  ScratchFolder() {
    // mkdtemp writes the name it chose over the six X characters, so it needs a string of its own
    // that can be changed, and path_ is set only afterwards.
    std::string pattern = (fs::temp_directory_path() / "atomic-file-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp: " << std::strerror(errno);
    path_ = pattern;
  }
  ~ScratchFolder() {
    // With an error_code, a removal that fails is ignored instead of throwing out of the
    // destructor, which would end the test program.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// A set, because the order of a directory's entries is not fixed. Names starting with a dot are
// included, so a hidden temporary file would be noticed too.
std::set<std::string> entriesOf(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// A file that cannot be opened reads as empty, so an expected "" would not prove that the file
// exists.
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
  // Checked after the write and before commit: at this point the bytes exist, but no entry leads
  // to them.
  EXPECT_EQ(entriesOf(folder.path()), std::set<std::string>{});
  ASSERT_TRUE(file.commit()) << file.error();
  EXPECT_EQ(entriesOf(folder.path()), std::set<std::string>{"clip.gif"});
  EXPECT_EQ(contentsOf(folder.path() / "clip.gif"), bytes);
}

// The child writes and then waits with the file still open; the parent kills it there, so neither
// commit nor the destructor has a chance to run.
TEST(AtomicFileTest, AProcessKilledWhileWritingLeavesNothing) {
  ScratchFolder folder;
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  if (child == 0) {
    pc::AtomicFile file(folder.path(), "clip.gif");
    std::string bytes(100'000, 'x');
    bool written = file.write(bytes.data(), bytes.size());
    // The byte does two jobs: it tells whether the write worked, and it holds the parent's kill
    // back until the write is over.
    ssize_t told = ::write(ready[1], written ? "y" : "n", 1);
    (void)told;
    // Keeps the AtomicFile alive until the kill. Should pause return, _exit leaves without running
    // the exit handlers copied from the parent.
    pause();
    _exit(0);
  }
  ASSERT_GT(child, 0);
  char told = 0;
  ASSERT_EQ(read(ready[0], &told, 1), 1);
  EXPECT_EQ(told, 'y');
  kill(child, SIGKILL);
  // The child's open files are closed for certain only once it has ended, so the folder is listed
  // after this wait.
  waitpid(child, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
  EXPECT_EQ(entriesOf(folder.path()), std::set<std::string>{});
}

TEST(AtomicFileTest, ADroppedFileLeavesNothingAndTheEarlierFileAsItWas) {
  ScratchFolder folder;
  std::ofstream(folder.path() / "clip.gif") << "earlier";
  {
    // The inner block ends without a commit, so the destructor is what drops the file.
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
    ScratchFolder folder;
    std::ofstream(folder.path() / "clip.gif") << "earlier";
    pc::AtomicFile file(folder.path(), "clip.gif", c.replace);
    ASSERT_TRUE(file.write("later", 5));
    EXPECT_EQ(file.commit(), c.committed);
    // nameTaken tells this refusal apart from other failures of commit.
    EXPECT_EQ(file.nameTaken(), !c.committed);
    EXPECT_EQ(contentsOf(folder.path() / "clip.gif"), c.contents);
    EXPECT_EQ(entriesOf(folder.path()), std::set<std::string>{"clip.gif"});
  }
}

TEST(AtomicFileTest, AFileWhoseNameWasTakenTakesAnother) {
  ScratchFolder folder;
  std::ofstream(folder.path() / "ball-1.gif") << "another demo's";
  pc::AtomicFile file(folder.path(), "ball-1.gif", pc::AtomicFile::Replace::never);
  ASSERT_TRUE(file.write("mine", 4));
  ASSERT_FALSE(file.commit());
  ASSERT_TRUE(file.nameTaken());
  // The bytes written before the failed commit are kept: nothing is written again, yet ball-2.gif
  // holds "mine", and path() then gives the new name.
  ASSERT_TRUE(file.commitAs("ball-2.gif")) << file.error();
  EXPECT_EQ(file.path(), folder.path() / "ball-2.gif");
  EXPECT_EQ(contentsOf(folder.path() / "ball-1.gif"), "another demo's");
  EXPECT_EQ(contentsOf(folder.path() / "ball-2.gif"), "mine");
  EXPECT_EQ(entriesOf(folder.path()), (std::set<std::string>{"ball-1.gif", "ball-2.gif"}));
}

// One kind of thing that can stand at the name, with what replacing it must lead to. Both tests
// below run on each kind.
struct Standing {
  const char* name;
  // Makes the thing at folder/target; false when the test cannot make it here.
  std::function<bool(const fs::path& folder)> make;
  // Whether the test opens a reader on the FIFO before it makes the AtomicFile.
  bool fifoReader;
  // What Replace::existing gives: the error ("" when written) and the folder after.
  std::string refused;
  // Paths relative to the folder, each with its description as listing gives it: "file later" is a
  // regular file that holds "later", and FOLDER stands for the test folder's own path, which
  // differs from run to run.
  std::map<std::string, std::string> after;
};

// GoogleTest finds this by its name and prints the kind, not the raw bytes of the struct.
void PrintTo(const Standing& standing, std::ostream* out) { *out << standing.name; }

const std::string target = "target";

const Standing standings[] = {
    {"Missing", [](const fs::path&) { return true; }, false, "", {{"target", "file later"}}},
    {"RegularFile",
     [](const fs::path& folder) { return bool(std::ofstream(folder / target) << "earlier"); },
     false,
     "",
     {{"target", "file later"}}},
    {"FifoWithAReader",
     [](const fs::path& folder) { return makeFifo(folder / target); },
     true,
     "",
     {{"target", "FIFO"}}},
    {"FifoWithNoReader",
     [](const fs::path& folder) { return makeFifo(folder / target); },
     false,
     "is a FIFO that no program is reading",
     {{"target", "FIFO"}}},
    {"CharacterDevice",
     [](const fs::path& folder) { return makeDevice(folder / target, S_IFCHR, makedev(1, 3)); },
     false,
     "",
     {{"target", "character device"}}},
    {"BlockDevice",
     [](const fs::path& folder) { return makeDevice(folder / target, S_IFBLK, makedev(7, 0)); },
     false,
     "is a block device",
     {{"target", "block device"}}},
    {"Folder",
     [](const fs::path& folder) { return fs::create_directory(folder / target); },
     false,
     "is a folder",
     {{"target", "folder"}}},
    {"Socket",
     [](const fs::path& folder) { return makeSocket(folder / target); },
     false,
     "is a socket",
     {{"target", "socket"}}},
    {"LinkToDevNull",
     [](const fs::path& folder) {
       fs::create_symlink("/dev/null", folder / target);
       return true;
     },
     false,
     "",
     {{"target", "link -> /dev/null"}}},
    {"LinkToARegularFile",
     [](const fs::path& folder) {
       fs::create_directory(folder / "elsewhere");
       std::ofstream(folder / "elsewhere" / "real") << "earlier";
       // A relative link is resolved from the folder that holds it. The new bytes must arrive in
       // elsewhere/real while the link itself stays.
       fs::create_symlink("elsewhere/real", folder / target);
       return true;
     },
     false,
     "",
     {{"target", "link -> elsewhere/real"}, {"elsewhere", "folder"}, {"elsewhere/real", "file later"}}},
    {"LinkToNothing",
     [](const fs::path& folder) {
       fs::create_directory(folder / "elsewhere");
       // The link points at a name that does not exist yet, so writing has to create elsewhere/new
       // and leave the link in place.
       fs::create_symlink(folder / "elsewhere" / "new", folder / target);
       return true;
     },
     false,
     "",
     {{"target", "link -> FOLDER/elsewhere/new"}, {"elsewhere", "folder"}, {"elsewhere/new", "file later"}}},
};

class WhatStandsAtTheName : public ::testing::TestWithParam<Standing> {};

TEST_P(WhatStandsAtTheName, IsWrittenInPlaceReplacedOrRefusedAsItIs) {
  const Standing& standing = GetParam();
  ScratchFolder folder;
  if (!standing.make(folder.path())) GTEST_SKIP() << "cannot make it here";
  std::optional<FifoReader> reader;
  if (standing.fifoReader) {
    // The reader has to be there first, since a FIFO that nobody reads is refused as soon as the
    // AtomicFile is made.
    ASSERT_TRUE(reader.emplace(folder.path() / target).ok());
  }
  // Stays zero where stat fails, as for Missing; only the RegularFile check at the end uses it.
  struct stat before {};
  ::stat((folder.path() / target).c_str(), &before);

  pc::AtomicFile file(folder.path(), target);
  // A refusal comes when the file is made, before anything is written.
  EXPECT_EQ(file.ok(), standing.refused.empty()) << file.error();
  // A refused file must fail at write already, and commit is then not called.
  bool written = file.write("later", 5) && file.commit();
  EXPECT_EQ(written, standing.refused.empty());
  EXPECT_EQ(file.error(), standing.refused.empty() ? "" : (folder.path() / target).string() + ": " + standing.refused);

  EXPECT_EQ(listing(folder.path()), standing.after);
  if (reader) {
    // The listing shows only that the FIFO is still there; what went through it has to be read
    // from its other end.
    EXPECT_EQ(reader->readAll(), "later");
  }
  // A regular file is replaced by another, never written over.
  struct stat after {};
  ::stat((folder.path() / target).c_str(), &after);
  // The new file exists before the old one loses its name, so the two cannot share an inode
  // number, and a different number proves the replacement.
  if (std::string(standing.name) == "RegularFile") {
    EXPECT_NE(after.st_ino, before.st_ino);
  }
}

// A numbered name is taken only if nothing at all stands there: whatever does is left
// as it was, and the file can take the next number.
TEST_P(WhatStandsAtTheName, NeverTakesANumberedNameAtWhichAnythingStands) {
  const Standing& standing = GetParam();
  ScratchFolder folder;
  if (!standing.make(folder.path())) GTEST_SKIP() << "cannot make it here";
  std::optional<FifoReader> reader;
  if (standing.fifoReader) {
    ASSERT_TRUE(reader.emplace(folder.path() / target).ok());
  }
  std::map<std::string, std::string> before = listing(folder.path());

  pc::AtomicFile file(folder.path(), target, pc::AtomicFile::Replace::never);
  // With Replace::never the write succeeds whatever stands at the name, even a folder or a socket;
  // the clash shows only at commit.
  ASSERT_TRUE(file.write("later", 5)) << file.error();
  // The only kind with a free name. A link to nothing counts as taken, although no file is behind
  // it.
  if (std::string(standing.name) == "Missing") {
    EXPECT_TRUE(file.commit()) << file.error();
    EXPECT_EQ(listing(folder.path()), standing.after);
    return;
  }
  EXPECT_FALSE(file.commit());
  EXPECT_TRUE(file.nameTaken());
  EXPECT_EQ(file.error(), (folder.path() / target).string() + ": File exists");
  EXPECT_EQ(listing(folder.path()), before);
  if (reader) {
    // Nothing may have reached the reader: a FIFO at a numbered name is not written in place.
    EXPECT_EQ(reader->readAll(), "");
  }
  ASSERT_TRUE(file.commitAs("next")) << file.error();
  EXPECT_EQ(contentsOf(folder.path() / "next"), "later");
}

// The kind's name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, WhatStandsAtTheName, ::testing::ValuesIn(standings),
                         [](const auto& info) { return std::string(info.param.name); });

// A reader that goes away makes the write fail with the pipe's error; the process is
// not ended by SIGPIPE.
TEST(AtomicFileTest, AFifoWhoseReaderWentAwayIsAWriteError) {
  ScratchFolder folder;
  ASSERT_EQ(::mkfifo((folder.path() / "run.script").c_str(), 0666), 0);
  FifoReader reader(folder.path() / "run.script");
  ASSERT_TRUE(reader.ok());
  pc::AtomicFile file(folder.path(), "run.script");
  ASSERT_TRUE(file.write("first", 5)) << file.error();
  EXPECT_TRUE(file.inPlace());
  reader.close();
  EXPECT_FALSE(file.write("second", 6));
  EXPECT_EQ(file.error(), (folder.path() / "run.script").string() + ": Broken pipe");
  EXPECT_FALSE(file.commit());
  // A blocked SIGPIPE would not end the process at once, but would stay pending and strike when
  // unblocked. So surviving the write is not enough: no such signal may be left waiting.
  sigset_t pending;
  sigpending(&pending);
  EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);
}

}  // namespace
