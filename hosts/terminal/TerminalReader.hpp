#pragma once
// What a terminal sends, as the host reads it: its reports taken out first
// (TerminalReports), then the keys (TerminalKeys). A report still arriving is kept
// whole for the next read; once the terminal has gone quiet, an unfinished end that
// could be keys is read as keys (Alt+[ begins the same way as a report), while one
// that can only be a report (a kitty answer, a mouse report) is kept until it ends.

#include <string>
#include <vector>

#include "hosts/common/Hotkey.hpp"
#include "hosts/terminal/TerminalReports.hpp"
#include "machine/Keys.hpp"

namespace pc {

// Takes the reports and keystrokes out of pending (what has been read and not yet
// taken), leaving there what may still be completed by the next bytes.
std::vector<Keystroke> takeTerminalInput(std::string& pending, bool inputQuiet, TerminalAnswers& answers,
                                         std::vector<MouseReport>& mouse, std::vector<Hotkey>* hotkeys = nullptr);

}  // namespace pc
