/*
 * Splits pending input in two passes, reports before keys, and puts an unfinished report back
 * behind whatever the key pass leaves.
 */
#include "hosts/terminal/TerminalReader.hpp"

#include "hosts/terminal/TerminalKeys.hpp"

namespace pc {

std::vector<Keystroke> takeTerminalInput(std::string& pending, bool inputQuiet, TerminalAnswers& answers,
                                         std::vector<MouseReport>& mouse, std::vector<Hotkey>* hotkeys) {
  size_t unfinished = takeTerminalReports(pending, answers, mouse);
  std::string held;
  if (unfinished > 0 && (!inputQuiet || surelyReport(std::string_view(pending).substr(pending.size() - unfinished)))) {
    // Set aside before the key pass, which could otherwise take a half-arrived report for
    // keystrokes.
    held = pending.substr(pending.size() - unfinished);
    pending.erase(pending.size() - unfinished);
  }
  std::vector<Keystroke> keys = takeTerminalKeys(pending, inputQuiet, hotkeys);
  pending += held;
  return keys;
}

}  // namespace pc
