// A line told below the terminal's picture: on the row under an 80x25 screen, or the
// terminal's last, in reverse video with the cursor kept; broken at its spaces into
// rows that fit the terminal's width, ending on that row.

#include <gtest/gtest.h>

#include <string>

#include "hosts/interactive/LiveDevices.hpp"

namespace {

TEST(ToldLineTest, OnStandardErrorALineEndsInALineFeed) {
  EXPECT_EQ(pc::toldLine("figure: paused", false, {20, 10}), "figure: paused\n");
}

TEST(ToldLineTest, BelowThePictureItFitsTheTerminal) {
  struct Case {
    const char* name;
    pc::TerminalSize terminal;
    std::string line;
    std::string written;
  } cases[] = {
      {"fits, in a tall terminal: row 26",
       {80, 50},
       "figure: paused",
       "\x1b"
       "7\x1b[26;1H\x1b[7mfigure: paused\x1b[0m\x1b[K\x1b"
       "8"},
      {"fits, in an 80x25 terminal: its last row",
       {80, 25},
       "figure: paused",
       "\x1b"
       "7\x1b[25;1H\x1b[7mfigure: paused\x1b[0m\x1b[K\x1b"
       "8"},
      {"broken at spaces, ending on the last row",
       {12, 25},
       "figure: Ctrl+F5 screenshot, Ctrl+F1 help",
       "\x1b"
       "7\x1b[22;1H\x1b[7mfigure:\x1b[0m\x1b[K\x1b[23;1H\x1b[7mCtrl+F5\x1b[0m\x1b[K"
       "\x1b[24;1H\x1b[7mscreenshot,\x1b[0m\x1b[K\x1b[25;1H\x1b[7mCtrl+F1 help\x1b[0m\x1b[K\x1b"
       "8"},
      {"a word wider than the terminal is cut",
       {4, 3},
       "ab abcdefghij",
       "\x1b"
       "7\x1b[1;1H\x1b[7mab\x1b[0m\x1b[K\x1b[2;1H\x1b[7mabcd\x1b[0m\x1b[K\x1b[3;1H\x1b[7mefgh\x1b[0m\x1b[K\x1b"
       "8"},
  };
  for (const auto& c : cases) EXPECT_EQ(pc::toldLine(c.line, true, c.terminal), c.written) << c.name;
}

}  // namespace
