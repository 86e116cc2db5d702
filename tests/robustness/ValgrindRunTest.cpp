// Every demo, run headless once under valgrind's memcheck to its normal end: no invalid
// access, no use of uninitialised memory, no definitely lost block.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/robustness/ChildRun.hpp"
#include "tests/robustness/DemoScripts.hpp"
#include "tests/support/ScriptRun.hpp"

namespace {

namespace fs = std::filesystem;
using robustness::DemoScript;

// Memcheck exits with this status when it finds an error. The demo scripts expect 0, so one status
// comparison tells a memory error from a normal end.
constexpr int memcheckFoundErrors = 99;

// Valgrind cannot run programs built with AddressSanitizer; the tests are built with
// the same flags as the demos.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool demosUseAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// This check is nested because a preprocessor without __has_feature could not parse the call in a
// joint condition.
constexpr bool demosUseAddressSanitizer = true;
#else
constexpr bool demosUseAddressSanitizer = false;
#endif
#else
constexpr bool demosUseAddressSanitizer = false;
#endif

// Takes the first executable named valgrind in PATH order and gives an empty path if there is
// none. An unset PATH falls back to /usr/bin, and empty entries are passed over.
fs::path valgrindProgram() {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path != nullptr ? path : "/usr/bin");
  for (std::string folder; std::getline(folders, folder, ':');) {
    fs::path candidate = fs::path(folder) / "valgrind";
    if (!folder.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

class ValgrindRun : public testing::TestWithParam<DemoScript> {};

TEST_P(ValgrindRun, NoMemoryErrorAndNoLeak) {
  const DemoScript& demo = GetParam();
  fs::path program = pctest::demoPath(demo.demo);
  if (!fs::exists(program)) GTEST_SKIP() << demo.demo << " is not built";
  fs::path valgrind = valgrindProgram();
  if (valgrind.empty()) GTEST_SKIP() << "valgrind is not installed (Debian package valgrind)";
  // The skips come before the folder is made, so a skipped demo leaves nothing on disk.
  if (demosUseAddressSanitizer) GTEST_SKIP() << "the demos are built with AddressSanitizer, which valgrind cannot run";

  fs::path folder = pctest::freshFolder();
  fs::path script = folder / "run.script";
  std::ofstream(script) << demo.script;
  // Without errors valgrind passes on the demo's own exit status. Only definitely lost blocks
  // count as leak errors, and --quiet keeps standard error down to the reports shown on failure.
  robustness::ChildRunResult run = robustness::runChild(
      {{valgrind.string(), "--tool=memcheck", "--error-exitcode=" + std::to_string(memcheckFoundErrors),
        "--leak-check=full", "--errors-for-leak-kinds=definite", "--show-leak-kinds=definite", "--quiet",
        program.string()},
       {{"PCSIM_SCRIPT", script.string()}, {"PCSIM_OUT", folder.string()}},
       folder});

  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitStatus, demo.exitStatus) << run.standardError;
  // After a failure the folder stays, with the script and whatever the demo wrote there.
  if (!HasFailure()) fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(EveryDemo, ValgrindRun, testing::ValuesIn(robustness::demoScripts()),
                         [](const auto& info) { return robustness::demoName(info.param); });

}  // namespace
