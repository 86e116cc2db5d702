/*
 * Turns a script's text into setup values and a list of timed commands. One running time in
 * microseconds is moved on by 'wait' and stamped on each timed command, so the list comes out in
 * time order; setup commands take no time and may stand on any line. The helpers throw a LineError
 * for bad input, and parseScript stops at the first one and returns it with its line number in
 * place of the script.
 */
#include "host/Script.hpp"

#include <charconv>
#include <cmath>
#include <sstream>

#include "machine/Keys.hpp"

namespace pc {

namespace {

constexpr uint32_t maxNearHeapBytes = 65536;
constexpr uint32_t maxFarHeapBytes = 16 * 1024 * 1024;
constexpr uint64_t maxWaitUs = 24ull * 3600 * 1000 * 1000;  // a day of virtual time

struct LineError {
  std::string message;
};

// A '#' opens a comment only at the start of a word: 'key a # x' gives two words, while 'a#b'
// stays one.
std::vector<std::string> wordsOf(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream stream(line);
  for (std::string word; stream >> word;) {
    if (word[0] == '#') break;  // a comment runs to the end of the line
    words.push_back(word);
  }
  return words;
}

// from_chars takes no sign or leading space for an unsigned value, and the test of end refuses
// leftovers, so an empty text, '-1' and '12x' all fail, as does a number too big for 64 bits.
uint64_t wholeNumber(const std::string& text, uint64_t max, const char* what) {
  uint64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value > max) {
    throw LineError{"bad " + std::string(what) + " '" + text + "' (a whole number from 0 to " +
                    std::to_string(max) + ")"};
  }
  return value;
}

double fraction(const std::string& text, const char* what) {
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Written as a negated range so that NaN, which from_chars can read, is refused too.
  if (error != std::errc() || end != text.data() + text.size() || !(value >= 0.0 && value <= 1.0)) {
    throw LineError{"bad " + std::string(what) + " '" + text + "' (a number from 0 to 1)"};
  }
  return value;
}

// The suffix 's' is tried last, because 'us' and 'ms' end in it as well. '10ms' fails on 'us',
// matches 'ms', and gives 10 x 1000 = 10000. Fractions are allowed and rounded: '1.5ms' is 1500,
// '0.4us' is 0.
uint64_t durationUs(const std::string& text) {
  struct Unit {
    const char* suffix;
    double us;
  };
  for (Unit unit : {Unit{"us", 1.0}, Unit{"ms", 1e3}, Unit{"s", 1e6}}) {
    std::string suffix = unit.suffix;
    if (text.size() <= suffix.size() || text.compare(text.size() - suffix.size(), suffix.size(), suffix) != 0) {
      continue;
    }
    std::string number = text.substr(0, text.size() - suffix.size());
    double value = 0;
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    double us = value * unit.us;
    if (error == std::errc() && end == number.data() + number.size() && us >= 0 && us <= double(maxWaitUs)) {
      return uint64_t(std::llround(us));
    }
    // The suffix fitted but the number did not. Going on would only try 's' on a text such as
    // 'xms' and fail again.
    break;
  }
  throw LineError{"bad duration '" + text + "' (a number with us, ms or s, such as 500us, 10ms, 2s)"};
}

int stickIndex(const std::string& text) {
  if (text == "A") return 0;
  if (text == "B") return 1;
  throw LineError{"bad joystick '" + text + "' (A or B)"};
}

int buttonIndex(const std::string& text) {
  static const char* names[] = {"A1", "A2", "B1", "B2"};
  for (int i = 0; i < 4; ++i) {
    if (text == names[i]) return i;
  }
  throw LineError{"bad button '" + text + "' (A1, A2, B1 or B2)"};
}

// Snapshot names become file names in the output folder, so they are kept to letters,
// digits, '-', '_' and inner dots: a name can never reach outside that folder.
bool isSafeSnapshotName(const std::string& name) {
  // The leading dot is refused here, which rules out '.' and '..'; the loop below refuses slashes.
  if (name.empty() || name.size() > 100 || name[0] == '.') return false;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
              c == '_' || c == '.';
    if (!ok) return false;
  }
  return true;
}

// words[0] is the command itself and does not count. words must not be empty, or size() - 1 would
// wrap; parseScript skips empty lines.
void expectArguments(const std::vector<std::string>& words, size_t count) {
  if (words.size() - 1 != count) {
    throw LineError{"'" + words[0] + "' takes " + std::to_string(count) +
                    (count == 1 ? " argument" : " arguments") + ", not " + std::to_string(words.size() - 1)};
  }
}

void readLine(const std::vector<std::string>& words, int line, Script& script, uint64_t& nowUs) {
  const std::string& command = words[0];
  ScriptSetup& setup = script.setup;
  // nowUs is captured by reference but copied into the command when it is listed, so a later wait
  // does not move it. 'wait 10ms', 'key a', 'wait 5ms', 'key b' stamps the keys 10000 and 15000.
  auto timed = [&](auto action) { script.commands.push_back({nowUs, line, action}); };

  if (command == "novga") {
    expectArguments(words, 0);
    setup.noVga = true;
  } else if (command == "nearheap") {
    expectArguments(words, 1);
    setup.nearHeapBytes = uint32_t(wholeNumber(words[1], maxNearHeapBytes, "byte count"));
  } else if (command == "farheap") {
    expectArguments(words, 1);
    setup.farHeapBytes = uint32_t(wholeNumber(words[1], maxFarHeapBytes, "byte count"));
  } else if (command == "attribute") {
    expectArguments(words, 1);
    setup.attribute = uint8_t(wholeNumber(words[1], 255, "attribute"));
  } else if (command == "cursor") {
    expectArguments(words, 2);
    setup.cursorColumn = int(wholeNumber(words[1], 80, "column"));
    setup.cursorRow = int(wholeNumber(words[2], 25, "row"));
    // wholeNumber checks only the upper bound, so 0 has to be refused here.
    if (setup.cursorColumn < 1 || setup.cursorRow < 1) {
      throw LineError{"bad cursor position (column 1 to 80, row 1 to 25)"};
    }
  } else if (command == "portfired") {
    expectArguments(words, 0);
    setup.portFired = true;
  } else if (command == "wait") {
    expectArguments(words, 1);
    nowUs += durationUs(words[1]);
    // durationUs limits each wait to a day and this line limits the sum, so the addition above
    // cannot overflow.
    if (nowUs > maxWaitUs) throw LineError{"the script runs longer than a day of virtual time"};
  } else if (command == "key") {
    expectArguments(words, 1);
    auto key = keystrokeByName(words[1]);
    if (!key) throw LineError{"unknown key '" + words[1] + "'"};
    timed(KeyCommand{key->character, key->scanCode});
  } else if (command == "stick") {
    // 'none' stands in place of both positions; the stick is then marked as not attached, with 0.5
    // as filler for X and Y.
    if (words.size() == 3 && words[2] == "none") {
      timed(StickCommand{stickIndex(words[1]), false, 0.5, 0.5});
    } else {
      if (words.size() != 4) throw LineError{"'stick' takes A or B and then X Y or none"};
      int stick = stickIndex(words[1]);
      timed(StickCommand{stick, true, fraction(words[2], "X"), fraction(words[3], "Y")});
    }
  } else if (command == "press" || command == "release") {
    expectArguments(words, 1);
    timed(ButtonCommand{buttonIndex(words[1]), command == "press"});
  } else if (command == "snap") {
    expectArguments(words, 1);
    if (!isSafeSnapshotName(words[1])) {
      throw LineError{"bad snapshot name '" + words[1] +
                      "' (letters, digits, '-', '_' and '.', not starting with '.')"};
    }
    timed(SnapCommand{words[1]});
  } else {
    throw LineError{"unknown command '" + command + "'"};
  }
}

}  // namespace

std::variant<Script, ScriptError> parseScript(const std::string& text) {
  Script script;
  uint64_t nowUs = 0;
  std::istringstream stream(text);
  int line = 0;
  for (std::string content; std::getline(stream, content);) {
    ++line;
    // getline leaves the carriage return of a CRLF line ending in place.
    if (!content.empty() && content.back() == '\r') content.pop_back();
    std::vector<std::string> words = wordsOf(content);
    if (words.empty()) continue;
    try {
      readLine(words, line, script, nowUs);
    } catch (const LineError& error) {
      return ScriptError{line, error.message};
    }
  }
  // Waits after the last command count too, so a script that closes with 'wait 2s' ends 2 s after
  // that command.
  script.endUs = nowUs;
  return script;
}

}  // namespace pc
