// `NAME --help` and `NAME -h`: what the demo shows and its keys, the hotkeys and the
// variables on standard output, status 0, and nothing started (no window, no file).

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/ScriptRun.hpp"

namespace {

struct Case {
  const char* demo;
  const char* argument;
  const char* ownLine;  // the demo's own part
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.demo << " " << c.argument; }

class HelpTest : public ::testing::TestWithParam<Case> {};

TEST_P(HelpTest, PrintsTheDemosKeysTheHotkeysAndTheVariablesAndEnds) {
  const Case& c = GetParam();
  std::filesystem::path folder = pctest::freshFolder();
  // No script: the run would be interactive, but help comes first.
  auto run = pctest::runDemoWith(c.demo, "", folder.string(), {c.argument});
  EXPECT_EQ(run.exitStatus, 0) << run.standardError;
  EXPECT_EQ(run.standardError, "");
  const std::string& text = run.standardOutput;
  EXPECT_EQ(text.rfind(std::string("usage: ") + c.demo + " [ARGUMENTS]\n", 0), 0u) << text;
  EXPECT_NE(text.find(c.ownLine), std::string::npos) << text;
  for (const char* part : {"Ctrl+Shift+F5", "Ctrl+Alt+Shift+F5", "Ctrl+F5", "Ctrl+F6", "Pause", "Ctrl+F1", "Alt+Enter",
                           "Ctrl+F4", "in the terminal Ctrl+C ends it", "PCSIM_DISPLAY=", "PCSIM_TERMINAL_GRAPHICS=",
                           "PCSIM_TERMINAL_FPS=", "PCSIM_SCALE=integer|fit", "PCSIM_SAVE_RUN=", "PCSIM_REPLAY=", "PCSIM_SCRIPT=",
                           "PCSIM_OUT=", "PCSIM_SPEED=", "Ctrl+F3", "Ctrl+F7", "Ctrl+F8", "Ctrl+F9", "Ctrl+Shift+F9"}) {
    EXPECT_NE(text.find(part), std::string::npos) << part << " is not in\n" << text;
  }
  EXPECT_TRUE(std::filesystem::is_empty(folder));
  std::filesystem::remove_all(folder);
}

// Help that cannot be written is a failure the caller can see: /dev/full takes no byte.
TEST(HelpOutputTest, HelpThatCannotBeWrittenEndsWithStatus1) {
  ASSERT_TRUE(std::filesystem::exists("/dev/full"));
  std::string command = "'" + pctest::demoPath("figure").string() + "' --help > /dev/full";
  int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Demos, HelpTest,
    ::testing::Values(Case{"ball", "--help", "Keys: a key starts the ball, the next ends it.\n"},
                      Case{"ball", "-h", "a yellow ball sprite bouncing"},
                      Case{"figure", "--help", "Keys: any key ends it.\n"},
                      Case{"joysketch", "--help", "Keys: joystick A draws, its button 1 steps the colour"},
                      Case{"joymon", "-h", "by timing the game port"}),
    [](const auto& info) { return std::string(info.param.demo) + (info.param.argument[1] == 'h' ? "_h" : "_help"); });

}  // namespace
