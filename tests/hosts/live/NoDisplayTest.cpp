// The interactive host with no display to show graphics on: no DISPLAY or
// WAYLAND_DISPLAY at all, or a DISPLAY that no server answers, and standard output no
// terminal to draw in. The switch to mode 13h then fails as on an adapter without it,
// said once on standard error: palette reports that and ends with status 1, and figure
// runs on without a picture until a key arrives on its standard input.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "tests/hosts/live/ChildProcess.hpp"
#include "tests/hosts/live/VirtualDisplay.hpp"
#include "tests/support/ScriptRun.hpp"
#include "tests/support/Waiting.hpp"

namespace hosttest {
namespace {

struct NoDisplayCase {
  const char* name;
  bool absentServer;  // DISPLAY names a display with no server; otherwise it is unset
};

void PrintTo(const NoDisplayCase& displayCase, std::ostream* out) { *out << displayCase.name; }

class NoDisplayTest : public ::testing::TestWithParam<NoDisplayCase> {
 protected:
  void SetUp() override { folder_ = pctest::freshFolder(); }
  void TearDown() override {
    if (!HasFailure()) std::filesystem::remove_all(folder_);
  }

  ProcessOptions demoOptions(const std::string& demo) const {
    ProcessOptions options;
    options.arguments = {pctest::demoPath(demo).string()};
    options.unsetVariables = {"PCSIM_SCRIPT", "WAYLAND_DISPLAY", "DISPLAY", "PCSIM_DISPLAY", "PCSIM_TERMINAL_GRAPHICS"};
    if (GetParam().absentServer) options.setVariables = {{"DISPLAY", absentDisplay()}};
    options.workingFolder = folder_;
    options.outputFile = folder_ / "out";
    options.errorFile = folder_ / "err";
    return options;
  }

  std::filesystem::path folder_;
};

TEST_P(NoDisplayTest, PaletteReportsThatModeThirteenHFailed) {
  ChildProcess palette(demoOptions("palette"));
  std::optional<int> status = palette.waitForExit(20s);
  ASSERT_TRUE(status.has_value()) << "palette still runs";
  EXPECT_EQ(*status, 1);
  // Standard output is no terminal: the text screen is written out as plain lines at
  // the end.
  EXPECT_EQ(readWholeFile(folder_ / "out"), "Failed to initialize VGA video mode.\nAborting...\n");
  // Only the host's own words: nothing of SDL's or of the libraries under it.
  EXPECT_EQ(readWholeFile(folder_ / "err"), "palette: no display and no terminal: running without a picture\n");
}

TEST_P(NoDisplayTest, AReplayWithNothingToShowItOnSaysToReplayItHeadless) {
  std::ofstream(folder_ / "saved.script") << "exact\nwait 1s\nkey x\n";
  ProcessOptions options = demoOptions("figure");
  options.setVariables.push_back({"PCSIM_REPLAY", "saved.script"});
  ChildProcess figure(options);
  std::optional<int> status = figure.waitForExit(20s);
  ASSERT_TRUE(status.has_value()) << "figure still runs";
  EXPECT_EQ(*status, 2);
  EXPECT_EQ(readWholeFile(folder_ / "err"),
            "figure: replaying saved.script (then the demo is yours)\nfigure: no display and no terminal: running "
            "without a picture\nfigure: cannot replay saved.script without a display or a terminal to show it "
            "(PCSIM_SCRIPT=saved.script replays it headless)\n");
}

TEST_P(NoDisplayTest, FigureRunsWithoutAPictureUntilAKeyOnItsInput) {
  ProcessOptions options = demoOptions("figure");
  options.pipeInput = true;
  ChildProcess figure(options);
  // It waits for a key, like the program with its picture would.
  EXPECT_FALSE(figure.waitForExit(500ms).has_value()) << "figure ended with no key";
  // A key typed before the demo reaches its wait would be flushed: type until it ends.
  std::optional<int> status;
  pctest::eventually([&] {
    figure.writeInput("x");
    status = figure.waitForExit(200ms);
    return status.has_value();
  });
  ASSERT_TRUE(status.has_value()) << "figure still runs after keys on its input";
  EXPECT_EQ(*status, 0) << readWholeFile(folder_ / "err");
  EXPECT_EQ(readWholeFile(folder_ / "out"), "");
  EXPECT_EQ(readWholeFile(folder_ / "err"), "figure: no display and no terminal: running without a picture\n");
}

// No window, no terminal (the demo runs in a session of its own) and standard input at
// its end: a key can never arrive, and a demo waiting for one says so and ends.
TEST_P(NoDisplayTest, ADemoWaitingForAKeyThatCannotArriveEnds) {
  for (bool pipedKey : {false, true}) {
    ProcessOptions options = demoOptions("figure");
    options.pipeInput = pipedKey;
    ChildProcess figure(options);
    if (pipedKey) {
      figure.writeInput("x");  // as `echo x | figure`: drained at start
      figure.closeInput();
    }
    std::optional<int> status = figure.waitForExit(20s);
    ASSERT_TRUE(status.has_value()) << "figure still waits for a key";
    EXPECT_EQ(*status, 124);
    EXPECT_NE(
        readWholeFile(folder_ / "err")
            .find("figure: waits for a key, but none can arrive (no window, no terminal, standard input ended)\n"),
        std::string::npos)
        << readWholeFile(folder_ / "err");
  }
}

INSTANTIATE_TEST_SUITE_P(Displays, NoDisplayTest,
                         ::testing::Values(NoDisplayCase{"Unset", false}, NoDisplayCase{"AbsentServer", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hosttest
