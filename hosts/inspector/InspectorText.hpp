#pragma once
// The inspector's findings (Inspection.hpp) in words and numbers: the lines of the
// window's panel, the terminal's status line, and the page's data (JSON). A pixel's
// offset is written out with its numbers, as a learner would work it out:
// `50*320+100 = 16100`.

#include <string>
#include <vector>

#include "hosts/inspector/Inspection.hpp"

namespace pc {

// "y*320+x = N" with the numbers filled in.
std::string offsetText(uint16_t x, uint16_t y);
// A change of the screen: "video 16100 (50*320+100): 0 -> 2", "DAC 7 green: 42 -> 63".
std::string changeText(const Change& change);

// The panel's lines, each at most panelColumns characters.
inline constexpr int panelColumns = 48;
std::vector<std::string> inspectorLines(const Inspection& seen);
// One line of at most width characters, the most telling first: what is under the
// pointer, the last change, the counts.
std::string inspectorStatusLine(const Inspection& seen, int width);
// Everything as one JSON object, for the page.
std::string inspectionJson(const Inspection& seen);

}  // namespace pc
