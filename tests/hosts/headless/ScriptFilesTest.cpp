// What a script may be: a regular file or a pipe, within 64 MiB and lines of 64 KiB;
// anything else stops the run before the demo starts with status 2. And how long a
// run may go on once its script has run out: 10 s of virtual time or 2 s of real time,
// whichever comes first.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <thread>

#include "tests/support/ScriptRun.hpp"

namespace {

namespace fs = std::filesystem;

struct UnreadableScript {
  const char* name;
  const char* path;  // empty: a folder of the test's
  const char* reason;
};

void PrintTo(const UnreadableScript& script, std::ostream* out) { *out << script.name; }

class ScriptThatIsNoFile : public ::testing::TestWithParam<UnreadableScript> {};

TEST_P(ScriptThatIsNoFile, CannotBeReadAndStopsTheRunWithStatus2) {
  fs::path folder = pctest::freshFolder();
  fs::path script = *GetParam().path != '\0' ? fs::path(GetParam().path) : folder / "a-folder";
  fs::create_directories(folder / "a-folder");
  auto run = pctest::runDemoWith("figure", script.string(), (folder / "out").string());
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_EQ(run.standardError, script.string() + ": cannot read the script: " + GetParam().reason + "\n");
  EXPECT_FALSE(fs::exists(folder / "out" / "exit.json"));
  if (!HasFailure()) fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ScriptThatIsNoFile,
    ::testing::Values(UnreadableScript{"Folder", "", "Is a directory"},
                      UnreadableScript{"EndlessDevice", "/dev/zero", "not a regular file or a pipe"},
                      UnreadableScript{"EmptyDevice", "/dev/null", "not a regular file or a pipe"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScriptFiles, APipeStillGivesTheScript) {
  fs::path folder = pctest::freshFolder();
  fs::path pipe = folder / "script.pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  std::thread writer([&] { std::ofstream(pipe) << "wait 3ms\nsnap piped\nkey x\n"; });
  auto run = pctest::runDemoWith("figure", pipe.string(), (folder / "out").string());
  writer.join();
  EXPECT_EQ(run.exitStatus, 0) << run.standardError;
  EXPECT_TRUE(fs::exists(folder / "out" / "piped.json"));
  if (!HasFailure()) fs::remove_all(folder);
}

TEST(ScriptFiles, OverTheSizeLimitsTheRunStopsNamingTheLine) {
  struct Case {
    const char* name;
    std::string text;
    int line;
    const char* message;
  };
  std::string commentLine = "# " + std::string(1021, '-') + "\n";  // 1 KiB a line
  std::string longScript;
  longScript.reserve((size_t(64) << 20) + 4096);
  for (int i = 0; i < 64 * 1024; ++i) longScript += commentLine;  // exactly 64 MiB
  std::string longLine = "key a\nwait 1ms\n# " + std::string(64 * 1024, 'x') + "\nkey b\n";
  Case cases[] = {
      {"a script of 64 MiB and a line more", longScript + "key a\n", 65537, "the script is longer than 64 MiB"},
      {"a line of 64 KiB and a byte more", longLine, 3, "the line is longer than 64 KiB"},
  };
  for (const Case& c : cases) {
    fs::path folder = pctest::freshFolder();
    fs::path script = folder / "big.script";
    std::ofstream(script, std::ios::binary) << c.text;
    auto run = pctest::runDemoWith("figure", script.string(), (folder / "out").string());
    EXPECT_EQ(run.exitStatus, 2) << c.name;
    EXPECT_EQ(run.standardError, script.string() + ":" + std::to_string(c.line) + ": " + c.message + "\n") << c.name;
    EXPECT_FALSE(fs::exists(folder / "out" / "exit.json")) << c.name;
    fs::remove_all(folder);
  }
  // At the limit itself the script still reads.
  fs::path folder = pctest::freshFolder();
  std::ofstream(folder / "limit.script", std::ios::binary) << longScript;
  auto run = pctest::runDemoWith("probe", (folder / "limit.script").string(), (folder / "out").string());
  EXPECT_EQ(run.exitStatus, 124) << run.standardError;
  if (!HasFailure()) fs::remove_all(folder);
}

// Once the script has run out: a demo that moves the virtual clock slowly (primitives
// drawing circles, one poll each) meets the real-time bound first; one that sleeps in
// delays meets the virtual one. Either way: the message says which, then the exit
// snapshot and status 124.
TEST(ScriptFiles, ARunOutScriptEndsAtTheFirstOfTheVirtualAndTheRealBound) {
  struct Case {
    const char* demo;
    const char* script;
    const char* bound;
  } cases[] = {
      {"primitives", "wait 1ms\nkey x\nwait 1ms\nkey x\n", "2 s of real time"},
      {"palette", "wait 1ms\nkey x\n", "10 s of virtual time"},
  };
  for (const Case& c : cases) {
    auto run = pctest::runDemo(c.demo, c.script);
    EXPECT_EQ(run.exitStatus, 124) << c.demo;
    EXPECT_EQ(run.standardError, (run.folder / "run.script").string() +
                                     ": the script has run out and the demo still runs " + c.bound + " later\n")
        << c.demo;
    EXPECT_EQ(run.snapshot("exit").number("exitStatus"), 124) << c.demo;
  }
}

}  // namespace
