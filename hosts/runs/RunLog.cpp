/*
 * Turns what a live run hands to the machine into timed lines, and those lines into a whole
 * script. The input methods append to lines_ with the clock they are given; stick first compares
 * what the machine would report with what it last reported, kept in sticks_. script only reads
 * this state, so a run can be saved while it goes on. Input must be added in clock order.
 */
#include "hosts/runs/RunLog.hpp"

#include "hosts/common/Decimal.hpp"
#include "hosts/runs/ScriptCommands.hpp"

namespace pc {

namespace {

std::string hexByte(uint8_t byte) {
  const char* hex = "0123456789abcdef";
  return {hex[byte >> 4], hex[byte & 0xF]};
}

}  // namespace

// Tries 0 digits after the point, then 1, 2 and on to 15, and stops at the first word that reads
// back to the same count and BIOS position. For 0.5123 it tries 1, 0.5, 0.51, 0.512 and so on. A
// word that cannot be parsed reads back as -1.
std::string stickCoordinate(double position, uint16_t (*biosPosition)(double)) {
  uint16_t count = oneShotReads(position);
  uint16_t bios = biosPosition(position);
  std::string word;
  for (int digits = 0; digits <= 15; ++digits) {
    word = fixedDecimal(position, digits);
    double back = parseDecimal(word).value_or(-1);
    if (oneShotReads(back) == count && biosPosition(back) == bios) break;
  }
  // The closest of 15 digits otherwise, which the machine is then handed (RunLog::stick).
  if (word.find('.') != std::string::npos) {
    while (word.back() == '0') word.pop_back();
    if (word.back() == '.') word.pop_back();
  }
  return word;
}

std::string shellQuoted(const std::string& word) {
  auto plain = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("_./:=@%+,-").find(c) != std::string_view::npos;
  };
  bool allPlain = !word.empty();
  bool control = false;
  for (char c : word) {
    allPlain = allPlain && plain(c);
    control = control || uint8_t(c) < 0x20 || c == 0x7F;
  }
  if (allPlain) return word;
  if (!control) {
    std::string quoted = "'";
    // A single quote cannot stand inside single quotes, so the string is closed, an escaped quote
    // added and the string opened again: it's becomes 'it'\''s'.
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
  }
  std::string quoted = "$'";
  for (char c : word) {
    if (uint8_t(c) < 0x20 || c == 0x7F) {
      quoted += "\\x" + hexByte(uint8_t(c));
    } else if (c == '\\' || c == '\'') {
      quoted += '\\';
      quoted += c;
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

RunLog::RunLog(std::vector<std::string> command) : command_(std::move(command)) {
  // script reads command_[0] as the program, so the list is never left empty.
  if (command_.empty()) command_.push_back("demo");
}

void RunLog::key(uint64_t clockUs, Keystroke key) { add(clockUs, keyLine(key)); }

void RunLog::record(uint64_t clockUs, const std::string& name, int width, int height) {
  add(clockUs, recordLine(name, width, height));
}

void RunLog::stopRecording(uint64_t clockUs) { add(clockUs, stopLine()); }

RunLog::Reported RunLog::reportedOf(const StickReading& reading) {
  Reported reported;
  // A detached stick keeps the default values, so a position that changes while detached writes
  // nothing, and detaching with a button held also writes its release.
  if (!reading.attached) return reported;
  reported.attached = true;
  reported.axes = {oneShotReads(reading.x), oneShotReads(reading.y), biosPositionX(reading.x),
                   biosPositionY(reading.y)};
  reported.button1 = reading.button1;
  reported.button2 = reading.button2;
  return reported;
}

StickReading RunLog::stick(uint64_t clockUs, Stick stick, const StickReading& reading) {
  Reported now = reportedOf(reading);
  Reported& before = sticks_[size_t(stick)];
  if (now == before) return reading;
  StickReading written = reading;
  if (now.attached != before.attached || now.axes != before.axes) {
    if (now.attached) {
      std::string x = stickCoordinate(reading.x, biosPositionX);
      std::string y = stickCoordinate(reading.y, biosPositionY);
      add(clockUs, stickLine(stick, x, y));
      // The position as a replay reads it, so that the run and its replay are handed
      // the same.
      written.x = parseDecimal(x).value_or(reading.x);
      written.y = parseDecimal(y).value_or(reading.y);
    } else {
      add(clockUs, stickNoneLine(stick));
    }
  }
  // applyStickReading sets the buttons after the stick, in this order.
  if (now.button1 != before.button1) add(clockUs, buttonLine(stick, 1, now.button1));
  if (now.button2 != before.button2) add(clockUs, buttonLine(stick, 2, now.button2));
  // Kept from the position handed back, not the one read, since the two may differ in the 15-digit
  // fallback.
  before = reportedOf(written);
  return written;
}

std::string RunLog::script(const Ending& ending, const std::string& scriptPath) const {
  std::string arguments;
  for (size_t i = 1; i < command_.size(); ++i) arguments += " " + shellQuoted(command_[i]);
  const std::string& program = command_[0];
  // With no slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole program is the
  // name.
  std::string name = program.substr(program.find_last_of('/') + 1);
  // The name as the shell reads it back: a line break in it would end the comment.
  std::string text = "# A run of " + shellQuoted(name) +
                     (command_.size() > 1 ? ", with the arguments" + arguments : "") +
                     ", saved as a script of its input.\n";
  std::string replay = shellQuoted(scriptPath) + " " + shellQuoted(program) + arguments + "\n";
  text += "# Replay it headless: PCSIM_SCRIPT=" + replay;
  text += "# Replay it live:     PCSIM_REPLAY=" + replay;
  text += "# A line 'record NAME' below makes NAME.gif of the run.\n";
  text += setupLine(ScriptCommand::exact) + "\n";
  if (noVga_) text += setupLine(ScriptCommand::novga) + "\n";
  uint64_t nowUs = 0;
  auto waitUntil = [&](uint64_t us) {
    // Input at 100, 100 and 250 us gives a wait of 100 us, two lines, a wait of 150 us and the
    // third line.
    if (us > nowUs) text += waitLine(us - nowUs) + "\n";
    nowUs = std::max(nowUs, us);
  };
  for (const Line& line : lines_) {
    // Stopping here relies on the clock order of lines_; input after the ending's moment is left
    // out.
    if (line.clockUs > ending.clockUs) break;
    waitUntil(line.clockUs);
    text += line.text + "\n";
  }
  waitUntil(ending.clockUs);
  if (!ending.exitStatus) {
    text += "# Saved while the run went on, " + std::to_string(ending.clockUs) +
            " us into it; the state then (a headless replay stops with status 124 after it):\n";
  } else {
    text += "# The demo ended " + std::to_string(ending.clockUs) + " us into the run" +
            (ending.how.empty() ? "" : " (" + ending.how + ")") + " with status " + std::to_string(*ending.exitStatus) +
            "; the state then:\n";
    // Past the end, so that no call of the demo meets it before the demo has ended.
    if (!ending.endedByUser) text += waitLine(1) + "\n";
  }
  text += verifyLine(ending.stateHash) + "\n";
  if (ending.lastPicture) {
    text += "# The last picture it showed in mode 13h before it went back to text mode:\n";
    text += pictureLine(*ending.lastPicture) + "\n";
  }
  // The end line comes last because it ends the replay, and the checks above must run first.
  if (ending.exitStatus && ending.endedByUser) text += endLine(*ending.exitStatus) + "\n";
  return text;
}

}  // namespace pc
