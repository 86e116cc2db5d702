// Mode 13h drawn in a real terminal (a tmux pane of 80x25 with no display): the
// pane's colours put figure's lines, palette's text and ball's single pixels (in 24-bit
// and 256 colours) where the scripted run's snapshot has them, within the resolution of
// the cells; the mouse, through the
// pane's mouse reporting, is joystick A (over the picture in joysketch, over the text
// screen in joymon); PCSIM_DISPLAY chooses where the picture goes; and the terminal is
// given back as it was found (the same stty settings, the normal screen, the cursor
// shown, mouse reporting off) after a key, Ctrl+C and SIGTERM.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <system_error>
#include <thread>

#include "tests/hosts/live/ChildProcess.hpp"
#include "tests/hosts/live/PaneColours.hpp"
#include "tests/hosts/live/PaneTest.hpp"
#include "tests/hosts/live/TmuxServer.hpp"
#include "tests/support/ProcessTable.hpp"
#include "tests/support/ScriptRun.hpp"
#include "tests/support/Waiting.hpp"

namespace hosttest {
namespace {

using pctest::eventually;

constexpr int paneColumns = 80;
constexpr int paneRows = 25;
// The picture's cells in the pane: 4:3 with cells twice as tall as wide, centred.
constexpr int pictureColumn = 6;
constexpr int pictureColumns = 67;
constexpr int pictureRows = 25;

struct CellPlace {
  int column;
  int row;
};

// The cell of the pane that shows the screen's pixel.
CellPlace cellOfPixel(int x, int y) { return {pictureColumn + x * pictureColumns / 320, y * pictureRows / 200}; }

class TerminalPictureTest : public PaneTest {
 protected:
  // Runs the demo in the pane with no display and the given terminal graphics (and any
  // further shell lines before it).
  void startInPane(const std::string& demo, const std::string& graphics, const std::string& setting = "") {
    startPaneScript("export PCSIM_TERMINAL_GRAPHICS=" + graphics + "\n" + setting, demoRunLines(demo));
  }

  PaneColours paneColours() { return PaneColours(tmux_->screenWithColours(), paneColumns, paneRows); }

  // Whether some cell of the picture shows a colour other than black.
  bool pictureShown() {
    PaneColours pane = paneColours();
    for (int row = 0; row < paneRows; ++row) {
      for (int column = 0; column < paneColumns; ++column) {
        for (Rgb colour : pane.cell(column, row).shown()) {
          if (colourFamily(colour) != 0) return true;
        }
      }
    }
    return false;
  }

  std::set<Rgb> coloursShown() {
    PaneColours pane = paneColours();
    std::set<Rgb> colours;
    for (int row = 0; row < paneRows; ++row) {
      for (int column = 0; column < paneColumns; ++column) {
        for (Rgb colour : pane.cell(column, row).shown()) colours.insert(colour);
      }
    }
    return colours;
  }
};

// What the pane shows of the snapshot's picture, as faults: a cell showing a colour
// that no pixel near it has, or a lit pixel with no cell near it showing its colour
// ("near": within one cell, the resolution of the symbols). Empty when it matches. With
// 256 colours, a colour mixed with black at fine detail may come out grey: greys then
// count as any colour near them.
std::vector<std::string> pictureFaults(const PaneColours& pane, const pctest::Snapshot& snapshot, bool greysMix) {
  constexpr int grey = 7;
  std::vector<int> familiesNear(size_t(paneColumns) * paneRows, 0);
  std::vector<int> familiesShown(size_t(paneColumns) * paneRows, 0);
  for (int row = 0; row < paneRows; ++row) {
    for (int column = 0; column < paneColumns; ++column) {
      for (Rgb colour : pane.cell(column, row).shown())
        familiesShown[size_t(row) * paneColumns + column] |= colourFamily(colour);
    }
  }
  auto forCellsNear = [](CellPlace place, const auto& action) {
    for (int row = std::max(place.row - 1, 0); row <= std::min(place.row + 1, paneRows - 1); ++row) {
      for (int column = std::max(place.column - 1, 0); column <= std::min(place.column + 1, paneColumns - 1);
           ++column) {
        action(size_t(row) * paneColumns + column);
      }
    }
  };
  std::vector<std::string> faults;
  auto fault = [&](const std::string& text) {
    if (faults.size() < 8) faults.push_back(text);
  };
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      int family = colourFamily(snapshot.image[size_t(y) * 320 + x]);
      if (family == 0) continue;
      bool seen = false;
      forCellsNear(cellOfPixel(x, y), [&](size_t cell) {
        familiesNear[cell] |= family;
        seen = seen || (familiesShown[cell] & family) == family;
      });
      if (!seen) {
        fault("pixel " + std::to_string(x) + "," + std::to_string(y) + " of family " + std::to_string(family) +
              " is shown in no cell near it");
      }
    }
  }
  for (size_t cell = 0; cell < familiesShown.size(); ++cell) {
    int shown = familiesShown[cell];
    if (greysMix && shown == grey && familiesNear[cell] != 0) continue;
    if (shown != 0 && (shown & ~familiesNear[cell]) != 0) {
      fault("cell " + std::to_string(cell % paneColumns) + "," + std::to_string(cell / paneColumns) + " shows family " +
            std::to_string(shown) + " where the snapshot has " + std::to_string(familiesNear[cell]));
    }
  }
  return faults;
}

std::string joined(const std::vector<std::string>& lines) {
  std::ostringstream text;
  for (const std::string& line : lines) text << line << "\n";
  return text.str();
}

struct PictureCase {
  const char* demo;
  const char* graphics;
};

void PrintTo(const PictureCase& picture, std::ostream* out) { *out << picture.demo << " " << picture.graphics; }

class TerminalPictureMatchTest : public TerminalPictureTest, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(TerminalPictureMatchTest, PaneShowsThePictureWhereTheSnapshotHasIt) {
  auto run = pctest::runDemo(GetParam().demo, "wait 1ms\nsnap shown\nkey x\nkey x\n");
  pctest::Snapshot snapshot = run.snapshot("shown");
  ASSERT_EQ(snapshot.imageWidth, 320);
  ASSERT_FALSE(snapshot.litPixels().empty());

  startInPane(GetParam().demo, GetParam().graphics);
  ASSERT_TRUE(pctest::eventually([&] { return pictureShown(); })) << "no picture in the pane; " << demoErrors();
  std::vector<std::string> faults;
  bool matches = pctest::eventually(
      [&] {
        faults = pictureFaults(paneColours(), snapshot, std::string(GetParam().graphics) == "256");
        return faults.empty();
      },
      5s);
  EXPECT_TRUE(matches) << joined(faults) << "the pane shows\n" << tmux_->screenWithColours();
  EXPECT_EQ(tmux_->paneFormat("#{alternate_on}"), "1");
  EXPECT_EQ(tmux_->paneFormat("#{cursor_flag}"), "0") << "the cursor shows over the picture";

  // The first key ends figure, or starts palette's colour cycling or ball's moving
  // after its flushKeys: a second key typed before that flush would be dropped with the
  // first, so it is typed once the run has ended or the pane has changed.
  std::string before = tmux_->screenWithColours();
  tmux_->sendKeys("x");
  ASSERT_TRUE(pctest::eventually([&] {
    return std::filesystem::exists(folder_ / "status.txt") || tmux_->screenWithColours() != before;
  })) << GetParam().demo
      << " shows no change after a key";
  if (!std::filesystem::exists(folder_ / "status.txt")) tmux_->sendKeys("x");
  std::optional<int> status = waitForExitStatus();
  ASSERT_TRUE(status.has_value()) << GetParam().demo << " still runs after keys";
  EXPECT_EQ(*status, 0) << demoErrors();
  EXPECT_EQ(demoErrors(), "");
  expectTerminalGivenBack();
}

INSTANTIATE_TEST_SUITE_P(Demos, TerminalPictureMatchTest,
                         // ball: its background's single pixels, each in a cell near it.
                         ::testing::Values(PictureCase{"figure", "symbols"}, PictureCase{"palette", "symbols"},
                                           PictureCase{"figure", "256"}, PictureCase{"ball", "symbols"},
                                           PictureCase{"ball", "256"}),
                         [](const auto& info) {
                           return std::string(info.param.demo) + "_" +
                                  (std::string(info.param.graphics) == "256" ? "colours256" : info.param.graphics);
                         });

struct Ending {
  const char* name;
  const char* graphics;
  int signalNumber;  // 0: a key ends the run
  const char* keys;  // typed in the pane instead of sent with kill(), if any
};

void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.name; }

class TerminalPictureEndingTest : public TerminalPictureTest, public ::testing::WithParamInterface<Ending> {};

TEST_P(TerminalPictureEndingTest, GivesTheTerminalBackHoweverTheRunEnds) {
  startInPane("figure", GetParam().graphics);
  ASSERT_TRUE(pctest::eventually([&] { return pictureShown(); })) << "no picture in the pane; " << demoErrors();
  if (GetParam().keys != nullptr) {
    tmux_->sendKeys(GetParam().keys);
  } else {
    std::optional<pid_t> demo = demoPid("figure");
    ASSERT_TRUE(demo.has_value()) << "figure is not found under the pane's shell";
    kill(*demo, GetParam().signalNumber);
  }
  std::optional<int> status = waitForExitStatus();
  ASSERT_TRUE(status.has_value()) << "figure still runs after " << GetParam().name;
  EXPECT_EQ(*status, GetParam().signalNumber == 0 ? 0 : 128 + GetParam().signalNumber) << demoErrors();
  expectTerminalGivenBack();
  EXPECT_FALSE(pictureShown()) << "the picture stays on the normal screen";
}

INSTANTIATE_TEST_SUITE_P(Endings, TerminalPictureEndingTest,
                         ::testing::Values(Ending{"SymbolsKey", "symbols", 0, "x"},
                                           Ending{"SymbolsCtrlC", "symbols", SIGINT, "C-c"},
                                           Ending{"SymbolsSigterm", "symbols", SIGTERM, nullptr},
                                           Ending{"Colours256Key", "256", 0, "x"},
                                           Ending{"Colours256CtrlC", "256", SIGINT, "C-c"},
                                           Ending{"Colours256Sigterm", "256", SIGTERM, nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TerminalPictureTest, TheChoiceInTmuxLeavesThePaneTitleAlone) {
  // tmux takes an application command it does not know (the kitty graphics query) as
  // the pane's title: it is not asked inside tmux.
  startInPane("figure", "auto");
  ASSERT_TRUE(eventually([&] { return pictureShown(); })) << "no picture in the pane; " << demoErrors();
  tmux_->sendKeys("x");
  ASSERT_EQ(waitForExitStatus(), 0) << demoErrors();
  EXPECT_EQ(tmux_->paneFormat("#{pane_title}").find("Gi="), std::string::npos) << tmux_->paneFormat("#{pane_title}");
}

// GNU screen in the pane, in a session of its own (not a window in a screen that the
// tests run in) whose socket is in the test's folder (SCREENDIR). A session left
// detached would run on after the test: it is told to quit while the pane still runs,
// and the pane's script is let finish its writes into the folder before the pane ends;
// then the session is waited for.
class GnuScreenTest : public TerminalPictureTest {
 protected:
  void TearDown() override {
    if (tmux_ != nullptr) {
      ProcessOptions quit;
      quit.arguments = {"screen", "-X", "quit"};
      quit.setVariables = {{"SCREENDIR", screenFolder().string()}};
      quit.unsetVariables = {"STY"};
      runCommand(quit);
      eventually([&] { return std::filesystem::exists(folder_ / "status.txt"); });
    }
    tmux_.reset();
    if (!folder_.empty()) {
      std::error_code noFolder;
      EXPECT_TRUE(eventually([&] { return std::filesystem::is_empty(screenFolder(), noFolder) || noFolder; }))
          << "GNU screen still runs";
    }
    TerminalPictureTest::TearDown();
  }

  std::filesystem::path screenFolder() const { return folder_ / "screens"; }
};

TEST_F(GnuScreenTest, WithNoAlternateScreenIsLeftWithoutThePicture) {
  if (!programInstalled("screen")) GTEST_SKIP() << "GNU screen is not installed";
  // GNU screen as it comes: no alternate screen, so what the demo drew stays unless it
  // is cleared. The demo's shell stays in screen after the run, to look at its window.
  // Should the session come up too late to be told to quit, it ends with the pane
  // (autodetach off: a hangup ends it instead of leaving it detached).
  std::string figure = pctest::demoPath("figure").string();
  startPaneScript(
      "printf 'altscreen off\\nstartup_message off\\nautodetach off\\n' > screenrc\n"
      "unset STY\nmkdir -m 700 screens\nexport SCREENDIR=\"$PWD/screens\"\n",
      "screen -c screenrc sh -c \"'" + figure +
          "' 2> demo.err; echo \\$? > inner.tmp; mv inner.tmp inner.txt; exec sleep 600\"\n");
  // screen passes the picture's symbols on, though not its colours to tmux as tmux is set
  // up here: the picture is what is not blank.
  auto somethingShown = [&] {
    for (const std::string& line : tmux_->screenLines()) {
      if (line.find_first_not_of(' ') != std::string::npos) return true;
    }
    return false;
  };
  ASSERT_TRUE(eventually(somethingShown)) << "no picture in GNU screen; " << demoErrors();
  tmux_->sendKeys("x");
  ASSERT_TRUE(eventually([&] { return std::filesystem::exists(folder_ / "inner.txt"); })) << "figure still runs";
  EXPECT_EQ(readWholeFile(folder_ / "inner.txt"), "0\n") << demoErrors();
  // figure's text screen is blank: nothing is left at all.
  EXPECT_TRUE(eventually([&] { return !somethingShown(); })) << "the picture stays in GNU screen";
}

TEST_F(TerminalPictureTest, TextBeforeAndAfterThePictureInTheSameTerminal) {
  startInPane("modes", "symbols");
  auto textShown = [&](const std::string& line) {
    std::vector<std::string> screen = tmux_->screenLines();
    return std::find(screen.begin(), screen.end(), line) != screen.end();
  };
  ASSERT_TRUE(pctest::eventually([&] { return textShown("before the picture"); })) << joined(tmux_->screenLines());
  tmux_->sendKeys("x");
  // The picture's first frame clears the screen in the same write.
  EXPECT_TRUE(pctest::eventually([&] { return pictureShown(); })) << "no picture; " << demoErrors();
  EXPECT_FALSE(textShown("before the picture")) << "the text stays under the picture";
  tmux_->sendKeys("x");
  // The picture is cleared before the text screen is drawn again.
  EXPECT_TRUE(pctest::eventually([&] { return textShown("back in text mode"); })) << joined(tmux_->screenLines());
  EXPECT_FALSE(pictureShown()) << "the picture stays over the text\n" << tmux_->screenWithColours();
  EXPECT_EQ(tmux_->paneFormat("#{alternate_on}"), "1");
  EXPECT_EQ(tmux_->paneFormat("#{cursor_flag}"), "1") << "the text screen's cursor is hidden";
  tmux_->sendKeys("x");
  std::optional<int> status = waitForExitStatus();
  ASSERT_TRUE(status.has_value()) << "the demo still runs after its last key";
  EXPECT_EQ(*status, 0) << demoErrors();
  EXPECT_EQ(demoErrors(), "");
  expectTerminalGivenBack();
}

struct DisplayCase {
  const char* name;
  const char* setting;  // shell lines before the demo
  bool picture;         // whether the terminal shows figure's picture
  const char* errors;   // figure's standard error
};

void PrintTo(const DisplayCase& display, std::ostream* out) { *out << display.name; }

class TerminalDisplayChoiceTest : public TerminalPictureTest, public ::testing::WithParamInterface<DisplayCase> {};

TEST_P(TerminalDisplayChoiceTest, PcsimDisplayChoosesWhereModeThirteenHIsShown) {
  startInPane("figure", "symbols", GetParam().setting);
  // figure draws at once and then waits for a key: a moment shows what it shows.
  bool shown = pctest::eventually([&] { return pictureShown(); }, GetParam().picture ? 20s : 1s);
  EXPECT_EQ(shown, GetParam().picture) << tmux_->screenWithColours();
  tmux_->sendKeys("x");
  std::optional<int> status = waitForExitStatus();
  ASSERT_TRUE(status.has_value()) << "figure still runs after a key";
  EXPECT_EQ(*status, 0);
  EXPECT_EQ(demoErrors(), GetParam().errors);
  expectTerminalGivenBack();
}

INSTANTIATE_TEST_SUITE_P(Choices, TerminalDisplayChoiceTest,
                         ::testing::Values(
                             // A display named that no server answers: the terminal, with no word of the window.
                             DisplayCase{"AbsentDisplay", "export DISPLAY=:97\n", true, ""},
                             DisplayCase{"TerminalChosen", "export DISPLAY=:97 PCSIM_DISPLAY=terminal\n", true, ""},
                             DisplayCase{"None", "export PCSIM_DISPLAY=none\n", false, ""},
                             DisplayCase{"WindowWithNoDisplay", "export PCSIM_DISPLAY=window\n", false,
                                         "figure: no window: no display is named\n"},
                             DisplayCase{"BadChoice", "export PCSIM_DISPLAY=screen\n", true,
                                         "figure: PCSIM_DISPLAY is \"screen\", not window, terminal or none\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A mouse report in the SGR form: at the cell (1-based), code 35 a move with no button
// held, 0 and 2 the left and right button.
std::string mouseReport(int code, int column, int row, bool released = false) {
  return "\x1b[<" + std::to_string(code) + ";" + std::to_string(column) + ";" + std::to_string(row) +
         (released ? "m" : "M");
}

TEST_F(TerminalPictureTest, TheMouseDrawsInJoysketchAndItsRightClickEndsIt) {
  startInPane("joysketch", "symbols");
  ASSERT_TRUE(pctest::eventually([&] { return tmux_->paneFormat("#{mouse_any_flag}#{mouse_sgr_flag}") == "11"; }))
      << "the pane's mouse is not reported; " << demoErrors();
  // Across row 10, one move a cell: joysketch sets the stick's pixel in blue. Each move
  // is sent once the pane shows the pixel of the one before, so that no move is taken
  // together with the next.
  const int row = 10;
  auto blueNear = [&](const PaneColours& pane, int column) {
    for (int y = row - 2; y <= row; ++y) {
      for (int x = column - 2; x <= column; ++x) {
        for (Rgb colour : pane.cell(x, y).shown()) {
          if (colourFamily(colour) == 1) return true;
        }
      }
    }
    return false;
  };
  for (int column = 20; column <= 40; ++column) {
    tmux_->sendBytes(mouseReport(35, column, row));
    ASSERT_TRUE(pctest::eventually([&] { return blueNear(paneColours(), column); }, 5s))
        << "no blue pixel near column " << column << " of row " << row << "\n"
        << tmux_->screenWithColours();
  }
  auto trailShown = [&] {
    PaneColours pane = paneColours();
    for (int column = 20; column <= 40; ++column) {
      if (!blueNear(pane, column)) return false;
    }
    return true;
  };
  EXPECT_TRUE(trailShown()) << "no blue trail along row " << row << "\n" << tmux_->screenWithColours();
  // A right click, pressed and released at once, ends the run.
  tmux_->sendBytes(mouseReport(2, 40, row) + mouseReport(2, 40, row, true));
  std::optional<int> status = waitForExitStatus();
  ASSERT_TRUE(status.has_value()) << "joysketch still runs after a right click";
  EXPECT_EQ(*status, 0) << demoErrors();
  expectTerminalGivenBack();
}

TEST_F(TerminalPictureTest, TheMouseOverTheTextScreenIsJoystickAInJoymon) {
  startInPane("joymon", "symbols");
  auto shows = [&](const std::vector<std::string>& lines) {
    return pctest::eventually(
        [&] {
          std::vector<std::string> screen = tmux_->screenLines();
          for (const std::string& line : lines) {
            if (std::find(screen.begin(), screen.end(), line) == screen.end()) return false;
          }
          return true;
        },
        5s);
  };
  // Before the mouse moves, the stick stands at the centre.
  EXPECT_TRUE(shows({"Joystick A - X Axis = 160", "Joystick A - Y Axis = 100"})) << joined(tmux_->screenLines());
  struct Step {
    std::string bytes;
    std::vector<std::string> lines;
  } steps[] = {
      {mouseReport(35, 1, 1), {"Joystick A - X Axis = 1", "Joystick A - Y Axis = 1"}},
      {mouseReport(35, 80, 25), {"Joystick A - X Axis = 319", "Joystick A - Y Axis = 199"}},
      {mouseReport(0, 80, 25), {"Button 1 on Joystick A pressed."}},
      {mouseReport(0, 80, 25, true) + mouseReport(2, 80, 25), {"Button 2 on Joystick A pressed."}},
  };
  for (const Step& step : steps) {
    tmux_->sendBytes(step.bytes);
    EXPECT_TRUE(shows(step.lines)) << step.lines.front() << "\n" << joined(tmux_->screenLines());
  }
  tmux_->sendBytes(mouseReport(2, 80, 25, true));
  EXPECT_TRUE(pctest::eventually([&] {
    std::vector<std::string> screen = tmux_->screenLines();
    return std::find(screen.begin(), screen.end(), "Button 2 on Joystick A pressed.") == screen.end();
  })) << "button 2 is still held after its release";
  tmux_->sendKeys("x");
  std::optional<int> status = waitForExitStatus();
  ASSERT_TRUE(status.has_value()) << "joymon still runs after a key";
  EXPECT_EQ(*status, 0) << demoErrors();
  expectTerminalGivenBack();
}

}  // namespace
}  // namespace hosttest
