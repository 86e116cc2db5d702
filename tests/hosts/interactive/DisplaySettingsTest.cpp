/*
 * Reads the display settings from variables that each test makes up, and checks the settings
 * together with the complaints about bad values. Every case goes through settingsOf, which puts a
 * map in the place of the environment, so nothing set on the computer running the tests can change
 * a result. The reader returns the settings and adds its complaints to a list that the caller
 * owns. The rule throughout is that a bad value is not fatal: it leaves the default in force and
 * adds one line to that list.
 */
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

// A name missing from the map gives a null pointer, as getenv does for a variable that is not set.
// The text handed out belongs to the map, which outlives the call.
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
  // Not set and set to nothing are different answers from the lookup, null and "", and both must
  // give the defaults with no complaint. The list is shared by both rounds and checked after them.
  for (const Variables& variables : {Variables{}, Variables{{"PCSIM_DISPLAY", ""}, {"PCSIM_TERMINAL_FPS", ""}}}) {
    DisplaySettings settings = settingsOf(variables, problems);
    EXPECT_EQ(settings.display, DisplayChoice::automatic);
    EXPECT_EQ(settings.terminalProtocol, std::nullopt);
    EXPECT_EQ(settings.terminalFramesPerSecond, 30);
  }
  EXPECT_EQ(problems, Strings());
}

// Each row sets one variable and expects the defaults for the rest, so a value that leaked into
// another setting would show. The rates 1 and 1000 are the two ends of the range, both allowed.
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

// The question mark is taken off before the name is matched: "sixel?" gives sixel and told,
// "auto?" no forced protocol and told. "auto" gives the same empty protocol as a variable that is
// not set.
TEST(DisplaySettingsTest, TheTerminalsChoiceIsAutomaticOrForcedAndToldWithAQuestionMark) {
  struct Case {
    const char* value;
    std::optional<TerminalProtocol> protocol;
    bool told;
  } cases[] = {
      {"auto", std::nullopt, false},
      {"auto?", std::nullopt, true},
      {"sixel?", TerminalProtocol::sixel, true},
      {"kitty", TerminalProtocol::kitty, false},
  };
  for (const auto& c : cases) {
    Strings problems;
    DisplaySettings settings = settingsOf({{"PCSIM_TERMINAL_GRAPHICS", c.value}}, problems);
    EXPECT_EQ(settings.terminalProtocol, c.protocol) << c.value;
    EXPECT_EQ(settings.tellTerminalGraphics, c.told) << c.value;
    EXPECT_EQ(problems, Strings()) << c.value;
  }
}

// Names are matched with their case, so "Window" is refused though "window" is a choice.
TEST(DisplaySettingsTest, ABadValueIsReportedAndTheDefaultTaken) {
  Strings problems;
  DisplaySettings settings = settingsOf(
      {{"PCSIM_DISPLAY", "Window"}, {"PCSIM_TERMINAL_GRAPHICS", "ascii"}, {"PCSIM_TERMINAL_FPS", "0"}}, problems);
  EXPECT_EQ(settings.display, DisplayChoice::automatic);
  EXPECT_EQ(settings.terminalProtocol, std::nullopt);
  EXPECT_EQ(settings.terminalFramesPerSecond, 30);
  // The complaints come in the order display, graphics, rate. The map would sort the rate before
  // the graphics, so the order is that of the reader.
  EXPECT_EQ(problems, (Strings{"PCSIM_DISPLAY is \"Window\", not window, terminal or none",
                               "PCSIM_TERMINAL_GRAPHICS is \"ascii\", not auto, kitty, sixel, symbols or 256 (each "
                               "with ? after it to be told the choice)",
                               "PCSIM_TERMINAL_FPS is \"0\", not a number of frames from 1 to 1000"}));
  for (const char* graphics : {"?", "ascii?", "auto??", "Sixel"}) {
    Strings graphicsProblems;
    DisplaySettings bad = settingsOf({{"PCSIM_TERMINAL_GRAPHICS", graphics}}, graphicsProblems);
    EXPECT_EQ(bad.terminalProtocol, std::nullopt) << graphics;
    EXPECT_FALSE(bad.tellTerminalGraphics) << graphics;
    EXPECT_EQ(graphicsProblems.size(), 1u) << graphics;
  }
  // The whole text must be a number in range. "30fps" and " 30" would give 30 even if read
  // loosely, the same as the default, so for these it is the count of complaints that shows the
  // refusal. The last value is too large for a 32-bit int.
  for (const char* rate : {"1001", "-5", "30fps", "3.5", " 30", "99999999999"}) {
    Strings rateProblems;
    EXPECT_EQ(settingsOf({{"PCSIM_TERMINAL_FPS", rate}}, rateProblems).terminalFramesPerSecond, 30) << rate;
    EXPECT_EQ(rateProblems.size(), 1u) << rate;
  }
}

// An empty value means fit without a complaint, while a wrong one, such as "2", means fit with
// one.
TEST(DisplaySettingsTest, TheScaleIsFitUnlessIntegerIsAsked) {
  struct Case {
    const char* value;
    pc::PictureScale scale;
    Strings problems;
  } cases[] = {
      {"", pc::PictureScale::fit, {}},
      {"fit", pc::PictureScale::fit, {}},
      {"integer", pc::PictureScale::integer, {}},
      {"Integer", pc::PictureScale::fit, {"PCSIM_SCALE is \"Integer\", not integer or fit"}},
      {"2", pc::PictureScale::fit, {"PCSIM_SCALE is \"2\", not integer or fit"}},
  };
  for (const Case& c : cases) {
    Strings problems;
    EXPECT_EQ(settingsOf({{"PCSIM_SCALE", c.value}}, problems).scale, c.scale) << c.value;
    EXPECT_EQ(problems, c.problems) << c.value;
  }
}

}  // namespace
