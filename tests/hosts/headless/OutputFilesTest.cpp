// The files of a scripted run are complete or absent, and only where they belong:
// each is written under a temporary name and renamed, a failure names the file and the
// reason and ends the run with status 2, an earlier snapshot of the name stays as it
// was, and nothing is written through a symbolic link standing in the output folder.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>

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
  bool link;  // a symbolic link to a file outside the folder; otherwise a folder
};

void PrintTo(const InTheWay& way, std::ostream* out) { *out << way.name; }

class SomethingInTheWay : public ::testing::TestWithParam<InTheWay> {};

TEST_P(SomethingInTheWay, OfEachFileOfASnapshotIsAnErrorNamingItAndNothingIsWrittenThrough) {
  for (const char* extension : extensions) {
    OutputRun run;
    fs::path outside = run.folder / "outside.txt";
    std::ofstream(outside) << "not the demo's";
    fs::path target = run.out / (std::string("shot") + extension);
    if (GetParam().link) {
      fs::create_symlink(outside, target);
    } else {
      fs::create_directory(target);
    }
    auto result = run.start("wait 1ms\nsnap shot\nkey x\n");
    EXPECT_EQ(result.exitStatus, 2) << extension;
    std::string reason = GetParam().link ? "is a symbolic link, which is not followed" : "Is a directory";
    EXPECT_EQ(result.standardError, run.script.string() + ": cannot write " + target.string() + ": " + reason + "\n");
    EXPECT_EQ(contentsOf(outside), "not the demo's");
    // No file of the snapshot took its name and no temporary file is left: only the
    // thing in the way, as it was, and the exit snapshot.
    std::map<std::string, std::string> files = filesIn(run.out);
    std::map<std::string, std::string> expected{
        {target.filename().string(), GetParam().link ? "-> " + outside.string() : "folder"}};
    for (const char* exitExtension : extensions) {
      std::string name = std::string("exit") + exitExtension;
      if (files.count(name) != 0) expected[name] = files[name];
    }
    EXPECT_EQ(expected.size(), 6u) << extension;
    EXPECT_EQ(files, expected) << extension;
  }
}

INSTANTIATE_TEST_SUITE_P(Links, SomethingInTheWay,
                         ::testing::Values(InTheWay{"SymbolicLink", true}, InTheWay{"Folder", false}),
                         [](const auto& info) { return std::string(info.param.name); });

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
