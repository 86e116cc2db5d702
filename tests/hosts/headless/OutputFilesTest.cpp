// The files of a scripted run are complete or absent, and only where they belong:
// each is written under a temporary name and renamed, a failure names the file and the
// reason and ends the run with status 2, and an earlier snapshot of the name stays as
// it was. A FIFO or a device at a file's name is written in place and a link followed;
// a folder, a socket, a block device or a FIFO that no program reads is refused before
// any file of the snapshot is written.

#include <gtest/gtest.h>
#include <sys/sysmacros.h>

#include <fstream>
#include <functional>
#include <map>

#include "tests/hosts/common/NonRegularFiles.hpp"
#include "tests/support/ScriptRun.hpp"

namespace {

namespace fs = std::filesystem;

const char* const extensions[] = {".png", ".vram", ".dac", ".txt", ".json"};

std::string contentsOf(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// Each entry of the folder: a link's target, "folder", or a file's size and checksum.
std::map<std::string, std::string> filesIn(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    files[entry.path().filename().string()] =
        entry.is_symlink()     ? "-> " + fs::read_symlink(entry.path()).string()
        : entry.is_directory() ? "folder"
                               : std::to_string(entry.file_size()) + " bytes, hash " +
                                     std::to_string(std::hash<std::string>{}(contentsOf(entry.path())));
  }
  return files;
}

struct OutputRun {
  fs::path folder = pctest::freshFolder();
  fs::path script = folder / "run.script";
  fs::path out = folder / "out";
  OutputRun() { fs::create_directories(out); }
  ~OutputRun() {
    if (!::testing::Test::HasFailure()) fs::remove_all(folder);
  }
  pctest::ScriptRun start(const std::string& text, pctest::RunLimits limits = {}) {
    std::ofstream(script) << text;
    pctest::ScriptRun run = pctest::runDemoWith("figure", script.string(), out.string(), {}, limits);
    run.folder.clear();  // the files stay for the test; the OutputRun removes them
    return run;
  }
};

struct InTheWay {
  const char* name;
  const char* extension;  // of the snapshot's file at whose name it stands
  bool (*make)(const fs::path& at);
  const char* reason;
  const char* listed;  // as pctest::listing says it
};

void PrintTo(const InTheWay& way, std::ostream* out) { *out << way.name; }

class SomethingInTheWay : public ::testing::TestWithParam<InTheWay> {};

TEST_P(SomethingInTheWay, OfAFileOfASnapshotIsAnErrorNamingItAndNoFileOfItIsWritten) {
  const InTheWay& way = GetParam();
  OutputRun run;
  fs::path target = run.out / (std::string("shot") + way.extension);
  if (!way.make(target)) GTEST_SKIP() << "cannot make it here";
  auto result = run.start("wait 1ms\nsnap shot\nkey x\n");
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_EQ(result.standardError, run.script.string() + ": cannot write " + target.string() + ": " + way.reason + "\n");
  // No file of the snapshot took its name and no temporary file is left: only the
  // thing in the way, as it was, and the exit snapshot.
  std::map<std::string, std::string> files = pctest::listing(run.out);
  std::map<std::string, std::string> expected{{target.filename().string(), way.listed}};
  for (const char* exitExtension : extensions) {
    std::string name = std::string("exit") + exitExtension;
    if (files.count(name) != 0) expected[name] = files[name];
  }
  EXPECT_EQ(expected.size(), 6u);
  EXPECT_EQ(files, expected);
}

bool makeFolder(const fs::path& at) { return fs::create_directory(at); }
bool makeBlockDevice(const fs::path& at) { return pctest::makeDevice(at, S_IFBLK, makedev(7, 0)); }

INSTANTIATE_TEST_SUITE_P(Kinds, SomethingInTheWay,
                         ::testing::Values(InTheWay{"FolderAtPng", ".png", makeFolder, "is a folder", "folder"},
                                           InTheWay{"FolderAtVram", ".vram", makeFolder, "is a folder", "folder"},
                                           InTheWay{"FolderAtDac", ".dac", makeFolder, "is a folder", "folder"},
                                           InTheWay{"FolderAtTxt", ".txt", makeFolder, "is a folder", "folder"},
                                           InTheWay{"FolderAtJson", ".json", makeFolder, "is a folder", "folder"},
                                           InTheWay{"SocketAtPng", ".png", pctest::makeSocket, "is a socket", "socket"},
                                           InTheWay{"FifoThatNoProgramReadsAtTxt", ".txt", pctest::makeFifo,
                                                    "is a FIFO that no program is reading", "FIFO"},
                                           InTheWay{"BlockDeviceAtJson", ".json", makeBlockDevice, "is a block device",
                                                    "block device"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A snapshot taken twice at one moment, once over things that are no regular files:
// the FIFO's reader gets the text screen, the device and the link to /dev/null take
// theirs and stay as they are, the file a link names is replaced and the link kept.
TEST(OutputFiles, ASnapshotIsWrittenInPlaceToAFifoOrADeviceAndThroughALink) {
  OutputRun run;
  ASSERT_TRUE(pctest::makeFifo(run.out / "shot.txt"));
  pctest::FifoReader reader(run.out / "shot.txt");
  ASSERT_TRUE(reader.ok());
  fs::create_symlink("/dev/null", run.out / "shot.vram");
  std::ofstream(run.folder / "outside.json") << "not the demo's";
  fs::create_symlink("../outside.json", run.out / "shot.json");
  bool device = pctest::makeDevice(run.out / "shot.dac", S_IFCHR, makedev(1, 3));

  auto result = run.start("wait 1ms\nsnap shot\nsnap copy\nkey x\n");
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.standardError, "");
  std::map<std::string, std::string> files = pctest::listing(run.out);
  EXPECT_EQ(files["shot.txt"], "FIFO");
  EXPECT_EQ(reader.readAll(), contentsOf(run.out / "copy.txt"));
  EXPECT_EQ(files["shot.vram"], "link -> /dev/null");
  EXPECT_EQ(files["shot.json"], "link -> ../outside.json");
  EXPECT_EQ(contentsOf(run.folder / "outside.json"), contentsOf(run.out / "copy.json"));
  EXPECT_EQ(files["shot.dac"], device ? "character device" : files["copy.dac"]);
  EXPECT_EQ(files["shot.png"], files["copy.png"]);
  EXPECT_EQ(files.size(), 15u) << "no temporary file is left";
}

// `record NAME` at a FIFO writes the GIF to it as it goes: the reader gets the very
// bytes that the same run records into a file.
TEST(OutputFiles, ARecordingIsWrittenInPlaceToAFifo) {
  const std::string script = "wait 1ms\nrecord clip\nwait 100ms\nkey x\n";
  OutputRun run;
  ASSERT_TRUE(pctest::makeFifo(run.out / "clip.gif"));
  pctest::FifoReader reader(run.out / "clip.gif");
  ASSERT_TRUE(reader.ok());
  ASSERT_TRUE(reader.holdAtLeast(1 << 20));
  auto result = run.start(script);
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.standardError, "");
  std::string piped = reader.readAll();
  EXPECT_EQ(pctest::listing(run.out)["clip.gif"], "FIFO");

  OutputRun again;
  ASSERT_EQ(again.start(script).exitStatus, 0);
  std::string recorded = contentsOf(again.out / "clip.gif");
  EXPECT_GT(recorded.size(), 0u);
  EXPECT_TRUE(piped == recorded) << piped.size() << " bytes through the FIFO, " << recorded.size() << " in the file";
}

TEST(OutputFiles, AFullDiskLeavesTheEarlierSnapshotIntactAndNoPartialFile) {
  OutputRun run;
  auto first = run.start("wait 1ms\nkey x\n");
  ASSERT_EQ(first.exitStatus, 0) << first.standardError;
  std::map<std::string, std::string> earlier = filesIn(run.out);
  ASSERT_EQ(earlier.size(), 5u);

  // 60000 bytes take the picture but not the 65536 bytes of video memory.
  auto second = run.start("wait 5ms\nkey x\n", {60000});
  EXPECT_EQ(second.exitStatus, 2);
  EXPECT_EQ(second.standardError,
            run.script.string() + ": cannot write " + (run.out / "exit.vram").string() + ": File too large\n");
  EXPECT_EQ(filesIn(run.out), earlier);
}

TEST(OutputFiles, ASnapshotReplacesAnEarlierOneWhole) {
  OutputRun run;
  ASSERT_EQ(run.start("wait 1ms\nsnap shot\nkey x\n").exitStatus, 0);
  std::map<std::string, std::string> earlier = filesIn(run.out);
  ASSERT_EQ(run.start("wait 7ms\nsnap shot\nkey x\n").exitStatus, 0);
  std::map<std::string, std::string> later = filesIn(run.out);
  ASSERT_EQ(later.size(), 10u);
  EXPECT_NE(later["shot.json"], earlier["shot.json"]);
  std::string json = contentsOf(run.out / "shot.json");
  EXPECT_NE(json.find("\"clockUs\": 7000"), std::string::npos) << json;
}

TEST(OutputFiles, TheExitNameIsTheHostsOwn) {
  OutputRun run;
  auto result = run.start("wait 1ms\nsnap exit\nkey x\n");
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_EQ(
      result.standardError,
      run.script.string() + ":2: the snapshot name 'exit' is the host's own, for the snapshot at the end of the run\n");
  EXPECT_TRUE(fs::is_empty(run.out));
}

}  // namespace
