/*
 * Reads a script's text into setup values and a list of commands stamped with virtual time.
 * parseScript cuts the text into lines, wordsOf cuts a line into words, and readLine turns the
 * words into a setup value, a step of the clock or a timed command, with small readers for
 * numbers, durations, names and hashes. The clock and whether a recording runs are carried from
 * line to line, so the order of lines matters. Faults are collected in a LineFault, and
 * parseScript stops at the first line that has one.
 */
#include "hosts/runs/Script.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "hosts/common/Decimal.hpp"
#include "hosts/common/PrintableText.hpp"
#include "hosts/runs/ScriptCommands.hpp"
#include "machine/KeyNames.hpp"
#include "machine/Vga.hpp"

namespace pc {

namespace {

constexpr uint32_t maxNearHeapBytes = 65536;
constexpr uint32_t maxFarHeapBytes = 16 * 1024 * 1024;
// A year of virtual time: a live run of a demo that spins on the keyboard moves the
// clock a hundred times faster than the wall clock, so its saved run may last days.
constexpr uint64_t maxWaitUs = 365ull * 24 * 3600 * 1000 * 1000;
constexpr int maxRecordingWidth = 3200;
constexpr int maxRecordingHeight = 2400;

// What is wrong with a line: the first fault found. Reading the line goes on with
// stand-in values once one is found, and the script is not used, so no later check
// hides the first.
class LineFault {
 public:
  void set(std::string message) {
    if (!message_) message_ = std::move(message);
  }
  const std::optional<std::string>& message() const { return message_; }

 private:
  std::optional<std::string> message_;
};

}  // namespace

std::string quotedForMessage(std::string_view text) {
  std::string quoted = "'";
  size_t shown = 0;
  size_t at = 0;
  while (at < text.size() && shown < maxQuotedCharacters) {
    size_t length = printableLength(text.substr(at));
    // A length of 0 marks a byte that cannot be shown as it is; it is escaped alone and counts as
    // one character, so the loop moves on by at least one byte each time.
    if (length == 0) {
      appendEscapedByte(quoted, uint8_t(text[at]));
      length = 1;
    } else {
      quoted.append(text.substr(at, length));
    }
    at += length;
    ++shown;
  }
  if (at < text.size()) quoted += "...";
  return quoted + "'";
}

namespace {

// Words are separated by white space, as the C locale has it.
bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A '#' starts a comment only at the start of a word: 'stop # done' gives one word, and so does
// 'a#b'. A blank or comment line gives none.
std::vector<std::string> wordsOf(std::string_view line) {
  std::vector<std::string> words;
  size_t at = 0;
  for (;;) {
    while (at < line.size() && isSpace(line[at])) ++at;
    if (at == line.size() || line[at] == '#') break;  // a comment runs to the end of the line
    size_t end = at;
    while (end < line.size() && !isSpace(line[end])) ++end;
    words.emplace_back(line.substr(at, end - at));
    at = end;
  }
  return words;
}

// from_chars skips no leading space and stops at the first character that is no digit, so the end
// check refuses '12x'; a number too large for 64 bits comes back as an error. On a fault min is
// returned, which is in range for the caller's cast.
uint64_t wholeNumber(LineFault& fault, const std::string& text, uint64_t min, uint64_t max, const char* what) {
  uint64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < min || value > max) {
    fault.set("bad " + std::string(what) + " " + quotedForMessage(text) + " (a whole number from " +
              std::to_string(min) + " to " + std::to_string(max) + ")");
    return min;
  }
  return value;
}

double fraction(LineFault& fault, const std::string& text, const char* what) {
  double value = parseDecimal(text).value_or(-1);
  // The negated range test refuses a NaN too; unreadable text arrives as -1 and fails the same
  // way.
  if (!(value >= 0.0 && value <= 1.0)) {
    fault.set("bad " + std::string(what) + " " + quotedForMessage(text) + " (a number from 0 to 1)");
    return 0.0;
  }
  return value;
}

uint64_t durationUs(LineFault& fault, const std::string& text) {
  struct Unit {
    const char* suffix;
    double us;
  };
  // 's' is tried last, because '10ms' also ends in 's' and would leave '10m' as its number. As it
  // is, '10ms' misses 'us', matches 'ms' and gives 10 * 1000 = 10000 us.
  for (Unit unit : {Unit{"us", 1.0}, Unit{"ms", 1e3}, Unit{"s", 1e6}}) {
    std::string suffix = unit.suffix;
    if (text.size() <= suffix.size() || text.compare(text.size() - suffix.size(), suffix.size(), suffix) != 0) {
      continue;
    }
    std::string number = text.substr(0, text.size() - suffix.size());
    std::optional<double> value = parseDecimal(number);
    double us = value.value_or(-1) * unit.us;
    if (value && us >= 0 && us <= double(maxWaitUs)) {
      // The range is checked on the double before this conversion, so the rounded value fits;
      // 2.6us becomes 3.
      return uint64_t(std::llround(us));
    }
    break;
  }
  fault.set("bad duration " + quotedForMessage(text) + " (a number with us, ms or s, such as 500us, 10ms, 2s)");
  return 0;
}

Stick stickNamed(LineFault& fault, const std::string& text) {
  if (text == "A") return Stick::A;
  if (text == "B") return Stick::B;
  fault.set("bad joystick " + quotedForMessage(text) + " (A or B)");
  return Stick::A;
}

int buttonIndex(LineFault& fault, const std::string& text) {
  static const char* names[] = {"A1", "A2", "B1", "B2"};
  for (int i = 0; i < 4; ++i) {
    if (text == names[i]) return i;
  }
  fault.set("bad button " + quotedForMessage(text) + " (A1, A2, B1 or B2)");
  return 0;
}

// Snapshot names become file names in the output folder, so they are kept to letters,
// digits, '-', '_' and inner dots: a name can never reach outside that folder.
bool isSafeSnapshotName(const std::string& name) {
  if (name.empty() || name.size() > 100 || name[0] == '.') return false;
  for (char c : name) {
    bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
    if (!ok) return false;
  }
  return true;
}

std::string checkedName(LineFault& fault, const std::string& name, const char* what) {
  if (!isSafeSnapshotName(name)) {
    fault.set("bad " + std::string(what) + " name " + quotedForMessage(name) +
              " (letters, digits, '-', '_' and '.', not starting with '.')");
  }
  return name;
}

// WIDTHxHEIGHT, such as 640x480.
std::pair<int, int> recordingSize(LineFault& fault, const std::string& text) {
  size_t cross = text.find('x');
  if (cross != std::string::npos) {
    int width = 0;
    int height = 0;
    const char* end = text.data() + text.size();
    auto [widthEnd, widthError] = std::from_chars(text.data(), text.data() + cross, width);
    auto [heightEnd, heightError] = std::from_chars(text.data() + cross + 1, end, height);
    // Each number must fill its side of the 'x' exactly. '640x480' has its cross at 3 and both
    // reads end where they should; '640x480x2' fails because the height stops at the second 'x'.
    // from_chars accepts a minus sign, but the range then refuses it.
    if (widthError == std::errc() && heightError == std::errc() && widthEnd == text.data() + cross &&
        heightEnd == end && cross > 0 && width >= 1 && width <= maxRecordingWidth && height >= 1 &&
        height <= maxRecordingHeight) {
      return {width, height};
    }
  }
  fault.set("bad recording size " + quotedForMessage(text) + " (WIDTHxHEIGHT from 1x1 to " +
            std::to_string(maxRecordingWidth) + "x" + std::to_string(maxRecordingHeight) + ", such as 640x480)");
  return {screenWidth, screenHeight};
}

// CC:SS, two hex digits each: a keystroke by its codes.
std::optional<Keystroke> keystrokeByCodes(const std::string& text) {
  // The fixed length and both end checks demand two hex digits on each side: '1b:01' gives
  // character 0x1B and scan code 0x01, while '1:01' and '1g:01' give nothing. No fault is set
  // here; the caller words the message.
  if (text.size() != 5 || text[2] != ':') return std::nullopt;
  uint8_t character = 0;
  uint8_t scanCode = 0;
  auto [characterEnd, characterError] = std::from_chars(text.data(), text.data() + 2, character, 16);
  auto [scanEnd, scanError] = std::from_chars(text.data() + 3, text.data() + 5, scanCode, 16);
  if (characterError != std::errc() || scanError != std::errc() || characterEnd != text.data() + 2 ||
      scanEnd != text.data() + 5) {
    return std::nullopt;
  }
  return Keystroke{character, scanCode};
}

uint64_t stateHashOf(LineFault& fault, const std::string& text) {
  uint64_t hash = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), hash, 16);
  // Sixteen hex digits always fit 64 bits, and a hash with leading zeros must be written with
  // them.
  if (text.size() != 16 || error != std::errc() || end != text.data() + text.size()) {
    fault.set("bad state hash " + quotedForMessage(text) + " (16 hex digits)");
    return 0;
  }
  return hash;
}

bool expectArguments(LineFault& fault, const std::vector<std::string>& words, size_t count) {
  if (words.size() - 1 != count) {
    fault.set(quotedForMessage(words[0]) + " takes " + std::to_string(count) +
              (count == 1 ? " argument" : " arguments") + ", not " + std::to_string(words.size() - 1));
    return false;
  }
  return true;
}

// words must not be empty, as words[0] is read at once. The fault is new for each line, while
// script, nowUs and recording build up over the lines. Each command checks its number of words
// before it reads its arguments, so a short line returns before any index runs past the end.
void readLine(LineFault& fault, const std::vector<std::string>& words, int line, Script& script, uint64_t& nowUs,
              bool& recording) {
  std::optional<ScriptCommand> command = scriptCommandNamed(words[0]);
  if (!command) return fault.set("unknown command " + quotedForMessage(words[0]));
  ScriptSetup& setup = script.setup;
  // Stamps the command with the clock as it stands now; a later wait does not move it.
  auto timed = [&](auto action) { script.commands.push_back({nowUs, line, action}); };

  // Every command of the table is read here: a command added to it and not here is a
  // warning of the compiler's (-Wswitch).
  switch (*command) {
    case ScriptCommand::novga:
      if (!expectArguments(fault, words, 0)) return;
      // Setup commands get no time stamp, and a repeated one overwrites the value before it.
      setup.noVga = true;
      return;
    case ScriptCommand::nearheap:
      if (!expectArguments(fault, words, 1)) return;
      setup.nearHeapBytes = uint32_t(wholeNumber(fault, words[1], 0, maxNearHeapBytes, "byte count"));
      return;
    case ScriptCommand::farheap:
      if (!expectArguments(fault, words, 1)) return;
      setup.farHeapBytes = uint32_t(wholeNumber(fault, words[1], 0, maxFarHeapBytes, "byte count"));
      return;
    case ScriptCommand::attribute:
      if (!expectArguments(fault, words, 1)) return;
      setup.attribute = uint8_t(wholeNumber(fault, words[1], 0, 255, "attribute"));
      return;
    case ScriptCommand::cursor:
      if (!expectArguments(fault, words, 2)) return;
      setup.cursorColumn = int(wholeNumber(fault, words[1], 1, 80, "column"));
      setup.cursorRow = int(wholeNumber(fault, words[2], 1, 25, "row"));
      return;
    case ScriptCommand::portfired:
      if (!expectArguments(fault, words, 0)) return;
      setup.portFired = true;
      return;
    case ScriptCommand::exact:
      if (!expectArguments(fault, words, 0)) return;
      setup.exact = true;
      return;
    case ScriptCommand::wait:
      if (!expectArguments(fault, words, 1)) return;
      // Both terms are at most maxWaitUs, so the sum cannot overflow before the check below. A key
      // after 'wait 10ms' is stamped 10000 us, and one after a further 'wait 2s' 2010000 us.
      nowUs += durationUs(fault, words[1]);
      if (nowUs > maxWaitUs) return fault.set("the script runs longer than a year of virtual time");
      return;
    case ScriptCommand::key: {
      if (!expectArguments(fault, words, 1)) return;
      auto key = keystrokeByName(words[1]);
      // Codes are tried only for a word that is not a key name, so a name wins.
      if (!key) key = keystrokeByCodes(words[1]);
      if (!key) return fault.set("unknown key " + quotedForMessage(words[1]));
      timed(*key);
      return;
    }
    case ScriptCommand::stick:
      if (words.size() == 3 && words[2] == "none") {
        timed(StickCommand{stickNamed(fault, words[1]), false, 0.5, 0.5});
      } else {
        if (words.size() != 4) return fault.set("'stick' takes A or B and then X Y or none");
        Stick stick = stickNamed(fault, words[1]);
        // Braced initialisers are evaluated from left to right, so a bad X is reported before a
        // bad Y.
        timed(StickCommand{stick, true, fraction(fault, words[2], "X"), fraction(fault, words[3], "Y")});
      }
      return;
    case ScriptCommand::press:
    case ScriptCommand::release:
      if (!expectArguments(fault, words, 1)) return;
      timed(ButtonCommand{buttonIndex(fault, words[1]), *command == ScriptCommand::press});
      return;
    case ScriptCommand::snap:
      if (!expectArguments(fault, words, 1)) return;
      if (words[1] == exitSnapshotName) {
        return fault.set("the snapshot name 'exit' is the host's own, for the snapshot at the end of the run");
      }
      timed(SnapCommand{checkedName(fault, words[1], "snapshot")});
      return;
    case ScriptCommand::record: {
      if (words.size() < 2 || words.size() > 4) {
        return fault.set("'record' takes a name and then maybe a size and the time between frames");
      }
      std::string name = checkedName(fault, words[1], "recording");
      size_t next = 2;
      std::pair<int, int> size{screenWidth, screenHeight};
      // A duration is a number with its unit (us, ms, s); anything else there is a size.
      auto isDuration = [](const std::string& word) {
        return word.size() > 1 && word[0] >= '0' && word[0] <= '9' && word.back() == 's';
      };
      // next walks over the optional words. For 'record intro 640x480 50ms' the size takes it from
      // 2 to 3 and the duration to 4, which is the word count. With the two swapped, the size is
      // left over and the last count check refuses the line.
      if (next < words.size() && !isDuration(words[next])) size = recordingSize(fault, words[next++]);
      uint64_t frameIntervalUs = 20'000;
      if (next < words.size() && isDuration(words[next])) {
        frameIntervalUs = durationUs(fault, words[next++]);
        // An unreadable duration comes back as 0 and fails this test too, but LineFault keeps its
        // first message. next has already moved on, so the word at fault is words[next - 1].
        if (frameIntervalUs < 20'000 || frameIntervalUs > 655'350'000) {
          return fault.set("bad time between frames " + quotedForMessage(words[next - 1]) + " (from 20ms to 655s)");
        }
      }
      if (next != words.size()) {
        return fault.set("'record' takes a name and then maybe a size and the time between frames");
      }
      // Pairs are matched while reading, so a second 'record' before a 'stop' is refused before
      // the run starts. A recording still running at the last line is accepted.
      if (recording) return fault.set("a recording is running already ('stop' it first)");
      recording = true;
      timed(RecordCommand{name, size.first, size.second, frameIntervalUs});
      return;
    }
    case ScriptCommand::stop:
      if (!expectArguments(fault, words, 0)) return;
      if (!recording) return fault.set("'stop' with nothing recording");
      recording = false;
      timed(StopCommand{});
      return;
    case ScriptCommand::verify:
      if (!expectArguments(fault, words, 1)) return;
      timed(VerifyCommand{stateHashOf(fault, words[1])});
      return;
    case ScriptCommand::picture:
      if (!expectArguments(fault, words, 1)) return;
      timed(PictureCommand{stateHashOf(fault, words[1])});
      return;
    case ScriptCommand::end:
      if (!expectArguments(fault, words, 1)) return;
      timed(EndCommand{int(wholeNumber(fault, words[1], 0, 255, "exit status"))});
      return;
  }
}

}  // namespace

std::variant<Script, ScriptError> parseScript(const std::string& text) {
  Script script;
  uint64_t nowUs = 0;
  int line = 0;
  bool recording = false;
  // Lines end at '\n'; the last may have none.
  for (size_t at = 0; at < text.size();) {
    // With no further line break find gives npos, which min turns into the text's size; at then
    // goes past the end and the loop stops.
    size_t end = std::min(text.find('\n', at), text.size());
    std::string_view content(text.data() + at, end - at);
    at = end + 1;
    // Counted before blank and comment lines are skipped, so that an error names the line's place
    // in the text.
    ++line;
    if (content.size() > maxScriptLineBytes) return ScriptError{line, lineTooLong};
    std::vector<std::string> words = wordsOf(content);
    if (words.empty()) continue;
    LineFault fault;
    readLine(fault, words, line, script, nowUs, recording);
    if (fault.message()) return ScriptError{line, *fault.message()};
  }
  script.endUs = nowUs;
  return script;
}

}  // namespace pc
