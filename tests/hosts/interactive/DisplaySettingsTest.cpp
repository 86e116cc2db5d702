#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "hosts/interactive/DisplaySettings.hpp"

namespace {

using pc::DisplayChoice;
using pc::DisplaySettings;
using pc::TerminalProtocol;
using Strings = std::vector<std::string>;
using Variables = std::map<std::string, std::string>;

DisplaySettings settingsOf(const Variables& variables, Strings& problems) {
  return pc::readDisplaySettings(
      [&](const char* name) -> const char* {
        auto found = variables.find(name);
        return found != variables.end() ? found->second.c_str() : nullptr;
      },
      problems);
}

TEST(DisplaySettingsTest, DefaultsWhenNothingIsSet) {
  Strings problems;
  for (const Variables& variables : {Variables{}, Variables{{"PCSIM_DISPLAY", ""}, {"PCSIM_TERMINAL_FPS", ""}}}) {
    DisplaySettings settings = settingsOf(variables, problems);
    EXPECT_EQ(settings.display, DisplayChoice::automatic);
    EXPECT_EQ(settings.terminalProtocol, std::nullopt);
    EXPECT_EQ(settings.terminalFramesPerSecond, 30);
  }
  EXPECT_EQ(problems, Strings());
}

TEST(DisplaySettingsTest, TheValuesThatEachVariableTakes) {
  struct Case {
    Variables variables;
    DisplayChoice display;
    std::optional<TerminalProtocol> protocol;
    int framesPerSecond;
  } cases[] = {
      {{{"PCSIM_DISPLAY", "window"}}, DisplayChoice::window, std::nullopt, 30},
      {{{"PCSIM_DISPLAY", "terminal"}}, DisplayChoice::terminal, std::nullopt, 30},
      {{{"PCSIM_DISPLAY", "none"}}, DisplayChoice::none, std::nullopt, 30},
      {{{"PCSIM_TERMINAL_GRAPHICS", "sixel"}}, DisplayChoice::automatic, TerminalProtocol::sixel, 30},
      {{{"PCSIM_TERMINAL_GRAPHICS", "256"}}, DisplayChoice::automatic, TerminalProtocol::colours256, 30},
      {{{"PCSIM_TERMINAL_FPS", "1"}}, DisplayChoice::automatic, std::nullopt, 1},
      {{{"PCSIM_TERMINAL_FPS", "1000"}}, DisplayChoice::automatic, std::nullopt, 1000},
  };
  for (const auto& c : cases) {
    Strings problems;
    DisplaySettings settings = settingsOf(c.variables, problems);
    EXPECT_EQ(settings.display, c.display);
    EXPECT_EQ(settings.terminalProtocol, c.protocol);
    EXPECT_EQ(settings.terminalFramesPerSecond, c.framesPerSecond);
    EXPECT_EQ(problems, Strings());
  }
}

TEST(DisplaySettingsTest, ABadValueIsReportedAndTheDefaultTaken) {
  Strings problems;
  DisplaySettings settings = settingsOf(
      {{"PCSIM_DISPLAY", "Window"}, {"PCSIM_TERMINAL_GRAPHICS", "ascii"}, {"PCSIM_TERMINAL_FPS", "0"}}, problems);
  EXPECT_EQ(settings.display, DisplayChoice::automatic);
  EXPECT_EQ(settings.terminalProtocol, std::nullopt);
  EXPECT_EQ(settings.terminalFramesPerSecond, 30);
  EXPECT_EQ(problems, (Strings{"PCSIM_DISPLAY is \"Window\", not window, terminal or none",
                               "PCSIM_TERMINAL_GRAPHICS is \"ascii\", not kitty, sixel, symbols or 256",
                               "PCSIM_TERMINAL_FPS is \"0\", not a number of frames from 1 to 1000"}));
  for (const char* rate : {"1001", "-5", "30fps", "3.5", " 30", "99999999999"}) {
    Strings rateProblems;
    EXPECT_EQ(settingsOf({{"PCSIM_TERMINAL_FPS", rate}}, rateProblems).terminalFramesPerSecond, 30) << rate;
    EXPECT_EQ(rateProblems.size(), 1u) << rate;
  }
}

}  // namespace
