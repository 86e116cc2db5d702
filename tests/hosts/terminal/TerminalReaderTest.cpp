/*
 * Checks how raw terminal input is split into keystrokes and answers when a sequence arrives in
 * pieces. An unfinished end is held back while more may come; once the input is quiet it is
 * settled, unless it can only be a report, which stays pending for the next call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/terminal/TerminalReader.hpp"

namespace {

using pc::MouseReport;
using pc::TerminalAnswers;

struct Read {
  std::vector<pc::Keystroke> keys;
  std::string pending;
};

// Takes its own copy of the input and returns what the call left in it, to be put before the next
// bytes. Mouse reports are discarded here.
Read readInput(std::string pending, bool quiet, TerminalAnswers& answers) {
  std::vector<MouseReport> mouse;
  std::vector<pc::Keystroke> keys = pc::takeTerminalInput(pending, quiet, answers, mouse);
  return {keys, pending};
}

TEST(TerminalReaderTest, AnUnfinishedEndIsKeysOnceQuietUnlessOnlyAReportBeginsSo) {
  struct Case {
    const char* name;
    std::string input;
    bool quiet;
    size_t keys;
    std::string pending;
  } cases[] = {
      {"a kitty answer without its end, quiet", "\x1b_Gi=31;OK", true, 0, "\x1b_Gi=31;OK"},
      {"a mouse report cut short, quiet", "\x1b[<0;1", true, 0, "\x1b[<0;1"},
      {"device attributes cut short, quiet", "q\x1b[?62;4", true, 1, "\x1b[?62;4"},
      {"Esc, quiet", "\x1b", true, 1, ""},
      {"Esc, more may come", "\x1b", false, 0, "\x1b"},
      {"Alt+_ and G, quiet", "\x1b_", true, 2, ""},
      {"a key's sequence cut short, quiet", "\x1b[1;5", true, 0, ""},
  };
  for (const auto& c : cases) {
    TerminalAnswers answers;
    Read read = readInput(c.input, c.quiet, answers);
    EXPECT_EQ(read.keys.size(), c.keys) << c.name;
    EXPECT_EQ(read.pending, c.pending) << c.name;
  }
}

// The answers object is shared by both reads, and the first read's pending text must lead the
// second's input; without it the late ending would look like typed keys.
TEST(TerminalReaderTest, AKittyAnswerCompletedLateIsAnAnswerAndNoKeys) {
  TerminalAnswers answers;
  Read first = readInput("\x1b_Gi=31;OK", true, answers);
  Read second = readInput(first.pending + "\x1b\\q", true, answers);
  EXPECT_TRUE(answers.kittyGraphics);
  ASSERT_EQ(second.keys.size(), 1u);
  EXPECT_EQ(second.keys[0].character, 'q');
  EXPECT_EQ(second.pending, "");
}

}  // namespace
