// Every demo, run headless to its normal end, leaves nothing behind: no process of its
// own still running or unreaped, no file in its temporary folder (TMPDIR) and none in
// its working folder; its snapshots go only to PCSIM_OUT.

#include <gtest/gtest.h>

#include <fstream>

#include "tests/robustness/ChildRun.hpp"
#include "tests/robustness/DemoScripts.hpp"
#include "tests/support/ScriptRun.hpp"

namespace {

namespace fs = std::filesystem;
using robustness::DemoScript;

std::vector<std::string> entriesOf(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) names.push_back(entry.path().string());
  return names;
}

class CleanExit : public testing::TestWithParam<DemoScript> {};

TEST_P(CleanExit, LeavesNoProcessAndNoFileBehind) {
  const DemoScript& demo = GetParam();
  fs::path program = pctest::demoPath(demo.demo);
  if (!fs::exists(program)) GTEST_SKIP() << demo.demo << " is not built";

  fs::path root = pctest::freshFolder();
  fs::path temporary = root / "tmp";
  fs::path working = root / "work";
  fs::path output = root / "out";
  for (const fs::path& folder : {temporary, working, output}) fs::create_directories(folder);
  fs::path script = root / "run.script";
  std::ofstream(script) << demo.script;

  robustness::ChildRunResult run = robustness::runChild(
      {{program.string()},
       {{"TMPDIR", temporary.string()}, {"PCSIM_SCRIPT", script.string()}, {"PCSIM_OUT", output.string()}},
       working});

  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitStatus, demo.exitStatus) << run.standardError;
  EXPECT_EQ(run.processesLeftBehind, 0);
  EXPECT_EQ(entriesOf(temporary), std::vector<std::string>{});
  EXPECT_EQ(entriesOf(working), std::vector<std::string>{});
  EXPECT_TRUE(fs::exists(output / "exit.json"));
  if (!HasFailure()) fs::remove_all(root);
}

INSTANTIATE_TEST_SUITE_P(EveryDemo, CleanExit, testing::ValuesIn(robustness::demoScripts()),
                         [](const auto& info) { return robustness::demoName(info.param); });

}  // namespace
