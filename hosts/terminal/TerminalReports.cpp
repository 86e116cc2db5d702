/*
 * Cuts terminal reports out of the input buffer and records what they say, leaving the other bytes
 * in order for the key parser. takeTerminalReports() stops at each escape, and scanAt() picks a
 * scanner by the byte after it. The scanner tells whether a report stands there, none does, or one
 * has not ended yet; answers and mouse reports are stored along the way, once a report is
 * complete.
 */
#include "hosts/terminal/TerminalReports.hpp"

#include <algorithm>
#include <optional>
#include <string_view>

#include "hosts/terminal/TerminalPlacement.hpp"

namespace pc {

namespace {

constexpr char escape = '\x1b';
// An answer longer than this is not one of ours: its bytes are left as they are.
constexpr size_t longestReport = 256;
// A sixel limit larger than this is as good as none.
constexpr int mostSixelSide = 100000;

enum class Scan { notReport, unfinished, report };

// length is the number of bytes to cut, counted from the escape, and is used only for a report.
struct Found {
  Scan scan = Scan::notReport;
  size_t length = 0;
};

// The numbers of a parameter string "12;4;22"; empty fields count as 0.
std::vector<int> numbersOf(std::string_view parameters) {
  // The leading 0 means that even an empty string gives one number, so back() is valid. A field
  // takes digits only while it is below 100000, so it stays under 1000000 and cannot overflow.
  std::vector<int> numbers{0};
  for (char c : parameters) {
    if (c == ';') {
      numbers.push_back(0);
    } else if (c >= '0' && c <= '9' && numbers.back() < 100000) {
      numbers.back() = numbers.back() * 10 + (c - '0');
    }
  }
  return numbers;
}

std::optional<MouseReport> mouseReportOf(std::string_view parameters, char final) {
  std::vector<int> numbers = numbersOf(parameters);
  if (numbers.size() != 3) return std::nullopt;
  MouseReport report;
  int code = numbers[0];
  report.column = numbers[1];
  report.row = numbers[2];
  report.released = final == 'm';
  // Bit 32 marks motion, bit 64 the wheel, and the low two bits the button: 35 is 32 + 3, motion
  // with no button held.
  report.motion = (code & 32) != 0;
  if ((code & 64) != 0) {
    report.button = MouseReport::Button::wheel;
  } else {
    constexpr MouseReport::Button buttons[] = {MouseReport::Button::left, MouseReport::Button::middle,
                                               MouseReport::Button::right, MouseReport::Button::none};
    report.button = buttons[code & 3];
  }
  return report;
}

// A CSI report: ESC [ < ... M|m (mouse), ESC [ ? ... c (device attributes), ESC [ 6 ; H ; W t
// (cell size). Keys never send a CSI with '<' or '?' or ending in 't'.
Found scanControl(std::string_view input, TerminalAnswers& answers, std::vector<MouseReport>& mouse) {
  if (input.size() < 3) return {Scan::unfinished, 0};
  char marker = input[2];
  size_t at = 2;
  while (at < input.size() && at < longestReport &&
         ((input[at] >= '0' && input[at] <= '9') || input[at] == ';' || input[at] == '<' || input[at] == '?')) {
    ++at;
  }
  // The input ended before a final byte. After a digit it may still be a report or a key: ESC [ 6
  // can go on to 6;20;10t or to 6~.
  if (at == input.size()) {
    return marker == '<' || marker == '?' || (marker >= '0' && marker <= '9') ? Found{Scan::unfinished, 0} : Found{};
  }
  char final = input[at];
  std::string_view parameters = input.substr(2, at - 2);
  if (marker == '<' && (final == 'M' || final == 'm')) {
    if (auto report = mouseReportOf(parameters.substr(1), final)) mouse.push_back(*report);
    // Cut out even when it does not hold three numbers, so that its bytes are not read as keys.
    return {Scan::report, at + 1};
  }
  if (marker == '?' && final == 'c') {
    answers.deviceAttributes = true;
    if (answers.deviceAttributesAnswers < 1'000'000'000) ++answers.deviceAttributesAnswers;
    std::vector<int> numbers = numbersOf(parameters.substr(1));
    // The first number is the terminal's class, not a feature: 62;4;22 names sixel, a lone 4 does
    // not.
    for (size_t i = 1; i < numbers.size(); ++i) {
      if (numbers[i] == 4) answers.sixel = true;
    }
    return {Scan::report, at + 1};
  }
  if (marker == '?' && final == 'S') {
    std::vector<int> numbers = numbersOf(parameters.substr(1));
    // The answer about sixel image size: item 2, status 0 for success, then width and height, so
    // 2;0;800;600 sets 800x600.
    if (numbers.size() == 4 && numbers[0] == 2 && numbers[1] == 0 && numbers[2] > 0 && numbers[3] > 0) {
      answers.sixelMostWidth = std::min(numbers[2], mostSixelSide);
      answers.sixelMostHeight = std::min(numbers[3], mostSixelSide);
    }
    return {Scan::report, at + 1};
  }
  if (final == 't') {
    std::vector<int> numbers = numbersOf(parameters);
    if (numbers.size() == 3 && numbers[0] == 6) {
      // The report gives height before width: 6;20;10 is a cell 10 wide and 20 tall. An
      // implausible size stores 0 for both.
      CellPixels cell = plausibleCell(numbers[2], numbers[1]);
      answers.cellHeightPixels = cell.height;
      answers.cellWidthPixels = cell.width;
    }
    return {Scan::report, at + 1};
  }
  return {};
}

// An application program command, ESC _ ... ESC \, as the kitty graphics answer is.
Found scanCommandString(std::string_view input, TerminalAnswers& answers) {
  size_t end = input.find("\x1b\\", 2);
  if (end == std::string_view::npos) {
    if (input.size() < longestReport) return {Scan::unfinished, 0};
    // A kitty answer that has begun is never keys, even when its end never comes.
    return surelyReport(input) ? Found{Scan::report, longestReport} : Found{};
  }
  std::string_view body = input.substr(2, end - 2);
  if (body.substr(0, 1) == "G" && body.find(";OK") != std::string_view::npos) answers.kittyGraphics = true;
  return {Scan::report, end + 2};
}

}  // namespace

bool surelyReport(std::string_view unfinished) {
  return unfinished.substr(0, 3) == "\x1b_G" || unfinished.substr(0, 3) == "\x1b[<" ||
         unfinished.substr(0, 3) == "\x1b[?";
}

namespace {

Found scanAt(std::string_view input, TerminalAnswers& answers, std::vector<MouseReport>& mouse) {
  if (input.size() < 2) return {Scan::unfinished, 0};
  if (input[1] == '[') return scanControl(input, answers, mouse);
  if (input[1] == '_') return scanCommandString(input, answers);
  return {};
}

}  // namespace

size_t takeTerminalReports(std::string& input, TerminalAnswers& answers, std::vector<MouseReport>& mouse) {
  std::string kept;
  size_t at = 0;
  size_t copiedTo = 0;
  size_t unfinishedTail = 0;
  while ((at = input.find(escape, at)) != std::string::npos) {
    Found found = scanAt(std::string_view(input).substr(at), answers, mouse);
    if (found.scan == Scan::unfinished) {
      // Counted from the end, so it still holds after earlier reports are cut.
      unfinishedTail = input.size() - at;
      break;
    }
    if (found.scan == Scan::notReport) {
      // Only the escape is stepped over, so another one right behind it is still tried.
      ++at;
      continue;
    }
    kept.append(input, copiedTo, at - copiedTo);
    at += found.length;
    copiedTo = at;
  }
  // No report was cut, so the input stays as it is.
  if (copiedTo == 0) return unfinishedTail;
  kept.append(input, copiedTo, std::string::npos);
  input = std::move(kept);
  return unfinishedTail;
}

}  // namespace pc
