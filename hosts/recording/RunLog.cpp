/*
 * Turns the input of a run into a script that replays it. key() and stick() add lines stamped with
 * the run's clock, and stick() adds only what differs from the state it last kept for that stick.
 * script() walks the lines up to the ending, turns the gaps between their times into waits and
 * closes with a hash of the state to verify; save() and saveNumbered() write that text to a file.
 * Lines must be added in clock order, since script() stops at the first one past the ending.
 */
#include "hosts/recording/RunLog.hpp"

#include <charconv>
#include <cstdio>

#include "hosts/common/AtomicFile.hpp"
#include "hosts/common/Screenshot.hpp"
#include "hosts/common/StateHash.hpp"
#include "machine/KeyNames.hpp"

namespace pc {

namespace {

constexpr int mostNumbers = 100000;

// A key with no usable name is written as its character and scan code in hex: character 0x1b with
// scan code 0x01 becomes 1b:01.
std::string keyWord(Keystroke key) {
  // A word that starts with '#' would be read as a comment.
  if (auto name = keyNameOf(key); name && (*name)[0] != '#') return *name;
  char codes[8];
  std::snprintf(codes, sizeof codes, "%02x:%02x", unsigned(key.character), unsigned(key.scanCode));
  return codes;
}

const char* stickName(Stick stick) { return stick == Stick::A ? "A" : "B"; }

}  // namespace

// Tries 0 to 17 decimals and takes the first text that, read back, gives the same one-shot count
// and the same BIOS position. The script gets a short number that yields the same two values,
// though not always the same double.
std::string stickCoordinate(double position, uint16_t (*biosPosition)(double)) {
  uint16_t count = oneShotReads(position);
  uint16_t bios = biosPosition(position);
  for (int digits = 0; digits <= 17; ++digits) {
    char text[32];
    auto [end, error] = std::to_chars(text, text + sizeof text, position, std::chars_format::fixed, digits);
    if (error != std::errc()) continue;
    double back = 0;
    std::from_chars(text, end, back);
    if (oneShotReads(back) != count || biosPosition(back) != bios) continue;
    std::string word(text, end);
    if (word.find('.') != std::string::npos) {
      while (word.back() == '0') word.pop_back();
      if (word.back() == '.') word.pop_back();
    }
    return word;
  }
  // No fixed form kept both values, so this takes the shortest text that reads back as exactly the
  // same double.
  char text[32];
  auto end = std::to_chars(text, text + sizeof text, position).ptr;
  return std::string(text, end);
}

// A word of plain characters stays bare; an empty one is not plain and becomes ''. Other words go
// in single quotes, so it's becomes 'it'\''s'. Control characters need the $'...' form, which also
// keeps a newline from breaking the script's comment lines.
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
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
  }
  std::string quoted = "$'";
  for (char c : word) {
    if (uint8_t(c) < 0x20 || c == 0x7F) {
      char escape[8];
      // Two digits each time, so that a hex digit following in the word is not read as part of the
      // escape.
      std::snprintf(escape, sizeof escape, "\\x%02x", unsigned(uint8_t(c)));
      quoted += escape;
    } else if (c == '\\' || c == '\'') {
      quoted += '\\';
      quoted += c;
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// Picks the largest unit that divides the time exactly: 2000000 gives 2s, 1500000 gives 1500ms and
// 1500 gives 1500us.
std::string scriptDuration(uint64_t us) {
  if (us % 1'000'000 == 0) return std::to_string(us / 1'000'000) + "s";
  if (us % 1000 == 0) return std::to_string(us / 1000) + "ms";
  return std::to_string(us) + "us";
}

RunLog::RunLog(std::vector<std::string> command) : command_(std::move(command)) {
  // script() reads command_[0] unchecked, so the command must never be empty.
  if (command_.empty()) command_.push_back("demo");
}

void RunLog::key(uint64_t clockUs, Keystroke key) { add(clockUs, "key " + keyWord(key)); }

// A detached stick keeps the default values, so whatever positions or buttons its reading still
// carries do not count as a change.
RunLog::Reported RunLog::reportedOf(const StickReading& reading) {
  Reported reported;
  if (!reading.attached) return reported;
  reported.attached = true;
  reported.axes = {oneShotReads(reading.x), oneShotReads(reading.y), biosPositionX(reading.x),
                   biosPositionY(reading.y)};
  reported.button1 = reading.button1;
  reported.button2 = reading.button2;
  return reported;
}

void RunLog::stick(uint64_t clockUs, Stick stick, const StickReading& reading) {
  Reported now = reportedOf(reading);
  Reported& before = sticks_[size_t(stick)];
  // Axes are compared as counts, not as doubles: a movement too small to alter a count or a BIOS
  // position adds no line.
  if (now == before) return;
  std::string name = stickName(stick);
  if (now.attached != before.attached || now.axes != before.axes) {
    add(clockUs, now.attached ? "stick " + name + " " + stickCoordinate(reading.x, biosPositionX) + " " +
                                    stickCoordinate(reading.y, biosPositionY)
                              : "stick " + name + " none");
  }
  // applyStickReading sets the buttons after the stick, in this order.
  if (now.button1 != before.button1) add(clockUs, (now.button1 ? "press " : "release ") + name + "1");
  if (now.button2 != before.button2) add(clockUs, (now.button2 ? "press " : "release ") + name + "2");
  before = now;
}

std::string RunLog::script(const Ending& ending, const std::string& scriptPath) const {
  std::string arguments;
  for (size_t i = 1; i < command_.size(); ++i) arguments += " " + shellQuoted(command_[i]);
  const std::string& program = command_[0];
  // Without a slash, npos + 1 wraps to 0 and the whole word is the name.
  std::string name = program.substr(program.find_last_of('/') + 1);
  std::string text = "# A run of " + name + (command_.size() > 1 ? ", with the arguments" + arguments : "") +
                     ", saved as a script of its input.\n";
  std::string replay = shellQuoted(scriptPath) + " " + shellQuoted(program) + arguments + "\n";
  text += "# Replay it headless: PCSIM_SCRIPT=" + replay;
  text += "# Replay it live:     PCSIM_REPLAY=" + replay;
  text += "# A line 'record NAME' below makes NAME.gif of the run.\n";
  text += "exact\n";
  if (noVga_) text += "novga\n";
  uint64_t nowUs = 0;
  // Waits are relative: a line at 1500000 us and an ending at 2000000 us give "wait 1500ms", the
  // line, then "wait 500ms". Lines of the same moment get no wait between them.
  auto waitUntil = [&](uint64_t us) {
    if (us > nowUs) text += "wait " + scriptDuration(us - nowUs) + "\n";
    nowUs = std::max(nowUs, us);
  };
  for (const Line& line : lines_) {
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
    if (!ending.endedByUser) text += "wait 1us\n";
  }
  text += "verify " + stateHashText(ending.stateHash) + "\n";
  if (ending.exitStatus && ending.endedByUser) text += "end " + std::to_string(*ending.exitStatus) + "\n";
  return text;
}

std::optional<std::filesystem::path> RunLog::save(const std::filesystem::path& path, const Ending& ending,
                                                  std::string& error) const {
  // A bare file name has no parent path and goes into the current folder.
  std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  if (!writeFileAtomically(folder, path.filename().string(), script(ending, path.string()), error)) {
    return std::nullopt;
  }
  return path;
}

std::optional<std::filesystem::path> RunLog::saveNumbered(const std::filesystem::path& folder,
                                                          const std::string& demoName, const Ending& ending,
                                                          std::string& error, const std::string& reserved) const {
  // The first free number is claimed only when the file is complete, even against
  // another process; if one took it meanwhile, the next is tried.
  for (int tries = 0; tries < mostNumbers; ++tries) {
    std::optional<std::string> name = freeNumberedName(folder, demoName, ".script", reserved);
    if (!name) break;
    // Built anew for each name tried, because the replay lines in the text name the script itself.
    std::string text = script(ending, *name);
    AtomicFile file(folder, *name);
    if (file.write(text.data(), text.size()) && file.commit(AtomicFile::Replace::never)) return folder / *name;
    // Only a lost race for the name is worth another try; other failures end the save with the
    // file's error.
    if (file.nameTaken()) continue;
    error = file.error();
    return std::nullopt;
  }
  error = "no free name is left";
  return std::nullopt;
}

}  // namespace pc
