// PCSIM_SAVE_RUN naming something other than a regular file, for a live run of figure
// on a terminal the test plays: a FIFO that a program reads and a character device
// are written in place and stay what they are (the FIFO's reader gets the whole
// script, which replays headless to the same end); a FIFO that no program reads and a
// socket are told on the terminal given back, and the run ends as it would have.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "tests/hosts/common/NonRegularFiles.hpp"
#include "tests/hosts/live/FakeTerminal.hpp"
#include "tests/support/ScriptRun.hpp"
#include "tests/support/Waiting.hpp"

namespace hosttest {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

struct Target {
  const char* name;
  // Makes the thing at the path, or gives another path to save to; none when the test
  // cannot make it here.
  std::function<std::optional<fs::path>(const fs::path& at)> make;
  bool reader;              // a FIFO that the test reads
  const char* told;         // after "figure: ", with PATH for the path
  const char* standsAfter;  // what stands at the path after the run (pctest::listing)
};

void PrintTo(const Target& target, std::ostream* out) { *out << target.name; }

std::optional<fs::path> madeIf(bool made, const fs::path& at) { return made ? std::optional(at) : std::nullopt; }

const Target targets[] = {
    {"FifoThatTheTestReads", [](const fs::path& at) { return madeIf(pctest::makeFifo(at), at); }, true,
     "run saved as PATH", "FIFO"},
    {"CharacterDevice",
     [](const fs::path& at) -> std::optional<fs::path> {
       // The superuser writes a node of its own (a /dev/null), never the system's; anyone
       // else can use the system's, which they could not replace.
       if (::geteuid() != 0) return fs::path("/dev/null");
       return madeIf(pctest::makeDevice(at, S_IFCHR, makedev(1, 3)), at);
     },
     false, "run saved as PATH", "character device"},
    {"FifoThatNoProgramReads", [](const fs::path& at) { return madeIf(pctest::makeFifo(at), at); }, false,
     "the run was not saved: PATH: is a FIFO that no program is reading", "FIFO"},
    {"Socket", [](const fs::path& at) { return madeIf(pctest::makeSocket(at), at); }, false,
     "the run was not saved: PATH: is a socket", "socket"},
};

class SavedRunTargetTest : public testing::TestWithParam<Target> {
 protected:
  ~SavedRunTargetTest() override {
    if (!HasFailure()) fs::remove_all(folder_);
  }
  fs::path folder_ = pctest::freshFolder();
};

TEST_P(SavedRunTargetTest, IsWrittenInPlaceOrToldAndLeftAsItIs) {
  const Target& target = GetParam();
  std::optional<fs::path> path = target.make(folder_ / "run.script");
  if (!path) GTEST_SKIP() << "cannot make it here";
  std::optional<pctest::FifoReader> reader;
  if (target.reader) {
    ASSERT_TRUE(reader.emplace(*path).ok());
  }

  FakeTerminalOptions options;
  options.arguments = {pctest::demoPath("figure").string()};
  options.variables = {{"PCSIM_DISPLAY", "terminal"}, {"TERM", "xterm-256color"}, {"PCSIM_SAVE_RUN", path->string()}};
  FakeTerminal terminal(options);
  ASSERT_TRUE(pctest::eventually([&] {
    terminal.pump();
    return terminal.shown().find("\x1b[2J") != std::string::npos;
  })) << "no picture";
  terminal.type("q");
  EXPECT_EQ(terminal.waitForExit(20s, true), 0);

  std::string told = std::string("figure: ") + target.told + "\r\n";
  told.replace(told.find("PATH"), 4, path->string());
  EXPECT_NE(terminal.shown().find(told), std::string::npos) << terminal.shown().substr(terminal.shown().size() - 300);
  if (path->parent_path() == folder_) {
    EXPECT_EQ(pctest::listing(folder_), (std::map<std::string, std::string>{{"run.script", target.standsAfter}}));
  }
  if (reader) {
    std::ofstream(folder_ / "read.script") << reader->readAll();
    auto replay = pctest::runDemoWith("figure", (folder_ / "read.script").string(), pctest::freshFolder().string());
    EXPECT_EQ(replay.exitStatus, 0) << replay.standardError;
    EXPECT_EQ(replay.standardError, "");
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, SavedRunTargetTest, testing::ValuesIn(targets),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hosttest
