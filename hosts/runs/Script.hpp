#pragma once
// The script of a headless run: one command a line, '#' starting a comment.
//
// Setup commands take effect at start, wherever they stand:
//   novga | nearheap BYTES | farheap BYTES | attribute N | cursor COLUMN ROW | portfired
//   exact
// Timed commands run in order, each when the virtual clock reaches it; `wait DURATION`
// (500us, 10ms, 2s) moves the time of the commands after it:
//   key NAME | key CC:SS | stick A|B X Y | stick A|B none | press BUTTON | release BUTTON
//   snap NAME | record NAME [WIDTHxHEIGHT] [DURATION] | stop | verify HEX | picture HEX
//   end STATUS
// `record` starts recording the screen to NAME.gif (320x200 unless a size is given, a
// frame at most every 20 ms unless a longer DURATION is given) and `stop` finishes it;
// one recording at a time. `key CC:SS` is the keystroke of
// character code CC and scan code SS, two hex digits each (a key with no name).
// `verify HEX` checks the machine's state hash (hosts/common/StateHash.hpp); one that
// the clock has not reached when the demo ends is checked against the state at the
// end. `picture HEX` checks likewise the hash of the last picture that the demo left
// in mode 13h as it went back to text mode (lastPictureHash), one that none has left
// failing it. `end STATUS` ends the run there with that status, as a saved run ended that the
// user ended (closing its window, Ctrl+C). `exact` says that the script is a saved run:
// every input must reach the demo at a call at exactly its time, as in the run saved.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "machine/GamePort.hpp"
#include "machine/Keys.hpp"

namespace pc {

struct ScriptSetup {
  bool noVga = false;
  std::optional<uint32_t> nearHeapBytes;
  std::optional<uint32_t> farHeapBytes;
  std::optional<uint8_t> attribute;
  int cursorColumn = 1;
  int cursorRow = 1;
  bool portFired = false;
  bool exact = false;
};

// key NAME: the keystroke typed.
using KeyCommand = Keystroke;
struct StickCommand {
  Stick stick;
  bool attached;
  double x;
  double y;
};
struct ButtonCommand {
  int button;  // 0 A1, 1 A2, 2 B1, 3 B2
  bool held;
};
struct SnapCommand {
  std::string name;
};
struct RecordCommand {
  std::string name;
  int width;
  int height;
  uint64_t frameIntervalUs = 20'000;  // the least time between frames
};
struct StopCommand {};
struct VerifyCommand {
  uint64_t stateHash;
};
struct PictureCommand {
  uint64_t pictureHash;
};
struct EndCommand {
  int exitStatus;
};

struct TimedCommand {
  uint64_t timeUs;
  int line;
  std::variant<KeyCommand, StickCommand, ButtonCommand, SnapCommand, RecordCommand, StopCommand, VerifyCommand,
               EndCommand, PictureCommand>
      action;
  // Whether the command is input to the demo (key, stick, press, release).
  bool isInput() const { return action.index() <= 2; }
};

struct Script {
  ScriptSetup setup;
  std::vector<TimedCommand> commands;
  uint64_t endUs = 0;  // the time of the last command, waits included
};

struct ScriptError {
  int line;  // 0 when the error is not on a line (the file cannot be read)
  std::string message;
};

// The limits of a script: past them the run stops before the demo starts.
inline constexpr size_t maxScriptBytes = size_t(64) << 20;      // 64 MiB
inline constexpr size_t maxScriptLineBytes = size_t(64) << 10;  // 64 KiB, without the line end
inline constexpr const char* scriptTooLong = "the script is longer than 64 MiB";
inline constexpr const char* lineTooLong = "the line is longer than 64 KiB";

// The status of a run that went another way than the one saved: a `verify` whose hash
// did not match, or an input of an `exact` script that met no call at its time. No
// demo ends with it.
inline constexpr int wentAnotherWayStatus = 4;

// The snapshot that the host writes when the demo ends; a script may not take its name.
inline constexpr const char* exitSnapshotName = "exit";

// Reads a script from its text; the error names the first line that cannot be read.
std::variant<Script, ScriptError> parseScript(const std::string& text);

// Reads the script file: a regular file or a pipe, within the limits above. The error's
// line is 0 when the file cannot be read at all.
std::variant<std::string, ScriptError> readScriptFile(const std::string& path);

// Text from a script as an error message repeats it: in single quotes, at most
// maxQuotedCharacters characters and then "...", control bytes, NUL and bytes that are
// not well-formed UTF-8 written as \xNN, so that nothing in it acts on a terminal.
inline constexpr size_t maxQuotedCharacters = 60;
std::string quotedForMessage(std::string_view text);

}  // namespace pc
