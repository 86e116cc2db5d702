#pragma once
// The input of a live run, kept as the lines of a script (Script.hpp, written as
// ScriptCommands.hpp writes them) on the run's virtual clock (VirtualClock.hpp), so
// that the run can be
// saved and replayed to the same state: `key` for every keystroke handed to the
// machine, `stick`, `press` and `release` only where what the machine would report
// changes, each at the virtual time of the call of the demo that took it in, with the
// `wait` lines between.
//
// The host tells it what it hands over, and only then; nothing is done per poll. A
// stick is written when its attachment, or the one-shot count or BIOS position of an
// axis, changes; its coordinates are the shortest decimals that give the same counts
// and positions, so a mouse moved a pixel at a time writes a line only where the demo
// could see a difference.
//
// The saved script opens with comment lines naming the demo, its arguments and the
// commands that replay it, then `exact` and the setup; it ends with the run's end: the
// demo's exit status in a comment, an `end` line when the user ended the run (the
// window closed, a signal), and a `verify` of the state then, with a `picture` of the
// last picture the demo left in mode 13h where it has gone back to text mode.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "hosts/common/StickReading.hpp"
#include "machine/Keys.hpp"

namespace pc {

class RunLog {
 public:
  // command is the demo's command line: the program as it was started and its
  // arguments.
  explicit RunLog(std::vector<std::string> command);

  // The adapter turned out to have no mode 13h: the replay starts with `novga`.
  void noteNoVga() { noVga_ = true; }
  void key(uint64_t clockUs, Keystroke key);
  // A reading to hand to the machine as the stick; what to hand it (applyStickReading):
  // the reading with its position as the script reads it back.
  StickReading stick(uint64_t clockUs, Stick stick, const StickReading& reading);
  // A recording of the screen that the host started or stopped at this moment (the
  // page's Record GIF): the replay records the same GIF, NAME.gif at width x height.
  void record(uint64_t clockUs, const std::string& name, int width, int height);
  void stopRecording(uint64_t clockUs);
  size_t inputLines() const { return lines_.size(); }

  // How the script ends: the moment, the state's hash (hosts/common/StateHash.hpp) then,
  // and for a run that has ended, its exit status and whether the user ended it (the
  // replay then ends there with an `end` line).
  struct Ending {
    uint64_t clockUs = 0;
    uint64_t stateHash = 0;
    std::optional<int> exitStatus;
    bool endedByUser = false;
    std::string how;  // a few words for the comment: "the window was closed"
    // The last picture the demo left in mode 13h as it went back to text mode, if it
    // has (hosts/common/StateHash.hpp): an end in text mode looks the same for every
    // demo, the picture before it does not.
    std::optional<uint64_t> lastPicture = std::nullopt;
  };
  // The whole script; scriptPath is the name it will be saved under, for the replay
  // commands of its first lines.
  std::string script(const Ending& ending, const std::string& scriptPath) const;

  // Writes the script atomically (hosts/common/AtomicFile.hpp): to the path given,
  // replacing a file of that name, or (numbered) as the first free NAME-N.script in the
  // folder, numbered with the screenshots and recordings. The path written, or none
  // with the reason in error.
  std::optional<std::filesystem::path> save(const std::filesystem::path& path, const Ending& ending,
                                            std::string& error) const;
  std::optional<std::filesystem::path> saveNumbered(const std::filesystem::path& folder, const std::string& demoName,
                                                    const Ending& ending, std::string& error,
                                                    const std::string& reserved = "") const;

 private:
  struct Line {
    uint64_t clockUs;
    std::string text;
  };
  // What the machine reports of a stick: its attachment, the one-shot counts and BIOS
  // positions of its axes, its buttons.
  struct Reported {
    bool attached = false;
    std::array<uint16_t, 4> axes{};  // count X, count Y, BIOS X, BIOS Y
    bool button1 = false;
    bool button2 = false;
    friend bool operator==(const Reported&, const Reported&) = default;
  };
  static Reported reportedOf(const StickReading& reading);
  void add(uint64_t clockUs, std::string text) { lines_.push_back({clockUs, std::move(text)}); }

  std::vector<std::string> command_;
  bool noVga_ = false;
  std::array<Reported, 2> sticks_{};
  std::vector<Line> lines_;
};

// The shortest decimal from 0 to 1 that the script reads back to a coordinate of the
// same one-shot count and BIOS position as position (biosPosition: biosPositionX or
// biosPositionY); the closest of 15 digits after the point if none does.
std::string stickCoordinate(double position, uint16_t (*biosPosition)(double));

// A word as a POSIX shell reads it back: as it is when it holds no special character,
// else in single quotes, or as $'...' with \xNN escapes when it holds control bytes
// (a line break would end the comment line it stands in).
std::string shellQuoted(const std::string& word);

}  // namespace pc
