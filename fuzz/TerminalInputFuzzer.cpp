// Fuzz target of the terminal's input as the host reads it: the reports reader, then
// the key reader (takeTerminalInput), over any bytes arriving in reads of any size,
// with the terminal quiet or not after each. Every keystroke is one a PC key gives,
// every size the terminal tells is one a terminal font or screen can have (or not told),
// the mouse's cells are counted within what a report can say, and what is left for the
// next read stays short: a report that never ends is never held without bound.

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.hpp"
#include "fuzz/FuzzInput.hpp"
#include "hosts/terminal/TerminalReader.hpp"
#include "hosts/terminal/TerminalPlacement.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input(data, size);
  std::string pending;
  pc::TerminalAnswers answers;
  std::vector<pc::MouseReport> mouse;
  int answersBefore = 0;
  while (!input.empty()) {
    uint8_t control = input.byte();
    bool quiet = (control & 1) != 0;
    pending += input.bytes(size_t(control >> 1) + 1);
    for (const pc::Keystroke& key : pc::takeTerminalInput(pending, quiet, answers, mouse)) {
      FUZZ_CHECK(key.character != 0 || key.scanCode != 0);
    }
    // Held: at most a report's longest, or a key's sequence.
    FUZZ_CHECK(pending.size() <= 256 + 128);
    FUZZ_CHECK(answers.deviceAttributesAnswers >= answersBefore);
    answersBefore = answers.deviceAttributesAnswers;
    bool cellTold = answers.cellWidthPixels != 0 || answers.cellHeightPixels != 0;
    FUZZ_CHECK(!cellTold || pc::plausibleCell(answers.cellWidthPixels, answers.cellHeightPixels).known());
    FUZZ_CHECK(answers.sixelMostWidth >= 0 && answers.sixelMostWidth <= 100000);
    FUZZ_CHECK(answers.sixelMostHeight >= 0 && answers.sixelMostHeight <= 100000);
    for (const pc::MouseReport& report : mouse) {
      FUZZ_CHECK(report.column >= 0 && report.column < 1'000'000);
      FUZZ_CHECK(report.row >= 0 && report.row < 1'000'000);
    }
    mouse.clear();
  }
  return 0;
}
