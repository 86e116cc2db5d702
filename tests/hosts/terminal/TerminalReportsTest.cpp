/*
 * Checks the step that removes terminal reports from an input string: answers are noted in one
 * structure, mouse reports are appended to a list, and keys stay in the string in their order. The
 * return value counts the bytes at the end that may be the start of a report, so that a caller can
 * keep them and append what comes next. Limits on length keep a report that never ends from
 * blocking the input.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/terminal/TerminalReports.hpp"

namespace {

using pc::MouseReport;
using pc::TerminalAnswers;
using Button = MouseReport::Button;

struct Taken {
  std::string left;
  size_t unfinished;
  TerminalAnswers answers;
  std::vector<MouseReport> mouse;
};

// The parameter is a copy because the call edits its string in place; what remains becomes the
// left part.
Taken take(std::string input) {
  Taken taken;
  taken.unfinished = pc::takeTerminalReports(input, taken.answers, taken.mouse);
  taken.left = input;
  return taken;
}

// Cell sizes arrive height first: 6;20;10 is noted as 10 wide and 20 tall. Sixel is a 4 after the
// first parameter, since the first is the terminal's class. A sixel limit of 999999 is cut to
// 100000, while 9999999 is ignored altogether. The last number counts the device attributes
// received.
TEST(TerminalReportsTest, AnswersAreTakenOutAndNoted) {
  struct Case {
    const char* name;
    std::string input;
    std::string left;
    TerminalAnswers answers;
  } cases[] = {
      {"xterm as a VT340", "\x1b[?63;1;2;4;6;9;15;22c", "", {true, true, false, 0, 0, 0, 0, 1}},
      {"no sixel", "\x1b[?62;22c", "", {true, false, false, 0, 0, 0, 0, 1}},
      {"VT100, no parameters after the class", "\x1b[?1;2c", "", {true, false, false, 0, 0, 0, 0, 1}},
      {"4 as the class is no sixel", "\x1b[?4c", "", {true, false, false, 0, 0, 0, 0, 1}},
      {"kitty", "\x1b_Gi=31;OK\x1b\\\x1b[6;20;10t\x1b[?62;52c", "", {true, false, true, 10, 20, 0, 0, 1}},
      {"kitty's refusal", "\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\\x1b[?62c", "", {true, false, false, 0, 0, 0, 0, 1}},
      {"another command string", "\x1b_Xsomething;OK\x1b\\", "", {}},
      {"a cell size with a zero", "\x1b[6;0;10t", "", {}},
      // Sizes that no font has are not told (the pixels of a picture are counted from them).
      {"a cell a pixel tall", "\x1b[6;1;10t", "", {}},
      {"a cell of 99999 pixels", "\x1b[6;99999;99999t", "", {}},
      {"a cell 65535 by 999999", "\x1b[6;999999;65535t", "", {}},
      {"the smallest font", "\x1b[6;6;4t", "", {false, false, false, 4, 6}},
      {"the largest font", "\x1b[6;512;256t", "", {false, false, false, 256, 512}},
      {"xterm's sixel limit", "\x1b[?2;0;1000;780S", "", {false, false, false, 0, 0, 1000, 780}},
      {"a sixel limit refused", "\x1b[?2;3;0S", "", {}},
      {"a sixel limit beyond any", "\x1b[?2;0;9999999;0S", "", {}},
      {"a sixel limit of a screen's size", "\x1b[?2;0;999999;99999S", "", {false, false, false, 0, 0, 100000, 99999}},
      {"two device attributes", "\x1b[?62c\x1b[?62c", "", {true, false, false, 0, 0, 0, 0, 2}},
      {"keys around answers", "a\x1b[?62;4cb\x1b[Ac", "ab\x1b[Ac", {true, true, false, 0, 0, 0, 0, 1}},
      {"keys only", "x\x1b[1;5Pq\x1b[15~\x1bOP", "x\x1b[1;5Pq\x1b[15~\x1bOP", {}},
  };
  for (const auto& c : cases) {
    Taken taken = take(c.input);
    EXPECT_EQ(taken.left, c.left) << c.name;
    EXPECT_EQ(taken.answers, c.answers) << c.name;
    EXPECT_EQ(taken.unfinished, 0u) << c.name;
    EXPECT_TRUE(taken.mouse.empty()) << c.name;
  }
}

// The button code is a sum: 32 marks motion, 64 the wheel and 4 Shift. So 35 is motion with no
// button (32 + 3), and 6 is the right button with Shift (4 + 2). A final M is a press or a motion,
// a final m a release.
TEST(TerminalReportsTest, MouseReportsInTheSgrForm) {
  Taken taken = take("\x1b[<0;10;5M\x1b[<0;10;5m\x1b[<35;1;1M\x1b[<32;2;3Mk\x1b[<2;80;25M\x1b[<66;4;4M\x1b[<6;7;8m");
  EXPECT_EQ(taken.left, "k");
  std::vector<MouseReport> expected = {
      {10, 5, Button::left, false, false}, {10, 5, Button::left, true, false},    {1, 1, Button::none, false, true},
      {2, 3, Button::left, false, true},   {80, 25, Button::right, false, false}, {4, 4, Button::wheel, false, false},
      {7, 8, Button::right, true, false},  // with Shift held
  };
  EXPECT_EQ(taken.mouse, expected);
}

// The count includes the Esc byte and leaves out keys before it: "x" followed by Esc and "[?62;"
// gives 6. A finished key sequence such as Esc [ A counts 0.
TEST(TerminalReportsTest, AReportCutShortIsLeftAtTheEndAndCounted) {
  struct Case {
    std::string input;
    std::string left;
    size_t unfinished;
  } cases[] = {
      {"a\x1b", "a\x1b", 1},
      {"a\x1b[", "a\x1b[", 2},
      {"\x1b[<0;1", "\x1b[<0;1", 6},
      {"x\x1b[?62;", "x\x1b[?62;", 6},
      {"\x1b_Gi=31;O", "\x1b_Gi=31;O", 9},
      {"\x1b[<0;1;1M\x1b[<3", "\x1b[<3", 4},
      {"\x1b[1", "\x1b[1", 3},  // F5 or a cell size: which, the next bytes tell
      {"\x1b[A", "\x1b[A", 0},
  };
  for (const auto& c : cases) {
    Taken taken = take(c.input);
    EXPECT_EQ(taken.left, c.left);
    EXPECT_EQ(taken.unfinished, c.unfinished) << taken.left;
  }
  // Completed by the next bytes.
  std::string input = "\x1b[<0;1";
  TerminalAnswers answers;
  std::vector<MouseReport> mouse;
  pc::takeTerminalReports(input, answers, mouse);
  // The new bytes join the same string, because the first call left the unfinished report in it.
  input += ";2M";
  EXPECT_EQ(pc::takeTerminalReports(input, answers, mouse), 0u);
  EXPECT_EQ(input, "");
  ASSERT_EQ(mouse.size(), 1u);
  EXPECT_EQ(mouse[0], (MouseReport{1, 2, Button::left, false, false}));
}

// The byte after the two-byte opening decides: G, < or ? begins no key here, while the bare
// openings and a digit may still turn out to be keys.
TEST(TerminalReportsTest, WhatCanOnlyBeAReportIsToldFromWhatMayBeKeys) {
  struct Case {
    std::string unfinished;
    bool report;
  } cases[] = {
      {"\x1b_G", true}, {"\x1b_Gi=31;OK", true}, {"\x1b[<0;1", true}, {"\x1b[?62;", true},
      {"\x1b", false},  {"\x1b_", false},        {"\x1b[", false},    {"\x1b[1;5", false},
  };
  for (const auto& c : cases) EXPECT_EQ(pc::surelyReport(c.unfinished), c.report) << c.unfinished.substr(1);
}

TEST(TerminalReportsTest, AKittyAnswerWithNoEndIsDroppedAtTheLongestAnswer) {
  // Its first 256 bytes are dropped, not taken as keys; what follows is input again.
  Taken taken = take("\x1b_Gi=31;" + std::string(1000, 'x'));
  // The opening takes 8 of the 256 bytes dropped, so 248 of the x's go with it and 752 remain.
  EXPECT_EQ(taken.unfinished, 0u);
  EXPECT_EQ(taken.left, std::string(1000 - (256 - 8), 'x'));
}

// Without the G this is not a kitty answer, so past the limit it is given back whole as input, and
// nothing is dropped.
TEST(TerminalReportsTest, AnEndlessCommandStringIsNotHeldForever) {
  std::string input = "\x1b_" + std::string(1000, 'x');
  Taken taken = take(input);
  EXPECT_EQ(taken.unfinished, 0u);
  EXPECT_EQ(taken.left, input);
}

}  // namespace
