#pragma once
// The input of a live run on the headless clock's rules, so that it can be saved and
// replayed exactly: a virtual clock beside the steady one (VirtualClock), the input
// that the window, the terminal, the controllers and the browser's page deliver held
// back until a call of the demo that may take it and then handed to the machine and
// written into the run's log (RunLog), and, for PCSIM_REPLAY (or a run the page was
// handed), a saved run played into the machine on that clock before the user's own
// input takes over.
//
// The call protocol (LiveCalls.hpp) calls it at every call of the demo that reaches the
// host: beginCall as a poll or a delay begins (the polls lent since counted first),
// endCall once the host has taken in input at that call (what it took reaches the demo
// at this call, when it may), duringWait while readKey waits, and afterPoll /
// afterDelay once the call has moved the clock. Nothing is done per lent poll.
//
// When a replay has run out, the demo is the user's: what the user typed meanwhile is
// dropped, and the sticks stay where the replay left them until the user moves them
// (a reading other than the one at the hand-over), so that nothing the demo shows
// changes at the hand-over.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "hosts/common/StickReading.hpp"
#include "hosts/runs/RunLog.hpp"
#include "hosts/runs/Script.hpp"
#include "hosts/runs/VirtualClock.hpp"
#include "machine/KeyboardBuffer.hpp"
#include "machine/Machine.hpp"

namespace pc {

class LiveRun {
 public:
  LiveRun(Machine& machine, std::vector<std::string> command);

  // Reads the saved run to replay; false with the reason (FILE:LINE: ...) in error.
  bool loadReplay(const std::string& path, std::string& error);
  // The same from the script's text, named name in messages (the browser's page hands
  // it over).
  bool loadReplayText(const std::string& text, const std::string& name, std::string& error);
  // The replay's setup on the machine and its commands of time 0 (before the demo).
  void start();
  bool replaying() const { return replay_.has_value() && next_ < replay_->commands.size(); }
  // The replay's `verify` and `picture` lines, all of which a replay that holds has
  // checked.
  size_t checks() const { return checks_; }
  // How far a replay has come: the line of its next command (the last line once it has
  // run out) of the lines of the script; nothing without a replay.
  struct ReplayProgress {
    int line = 0;
    int lines = 0;
    friend bool operator==(const ReplayProgress&, const ReplayProgress&) = default;
  };
  std::optional<ReplayProgress> replayProgress() const;
  // Whether the replay ran out since the last call (the host then tells the user).
  bool takeReplayEnded() { return std::exchange(replayEnded_, false); }

  // Where the input sources put keystrokes; they reach the machine at a call.
  KeyboardBuffer& keys() { return staged_; }
  // The keystrokes staged are not the demo's (they were typed while paused).
  void dropStagedKeys();
  // A stick's latest reading; a button pressed since the last call counts as held at it.
  void stick(Stick stick, const StickReading& reading);

  // Whether input has arrived that the machine has not been handed yet: keys, or a
  // stick read otherwise than it was last handed over; never while a run replays.
  bool inputStaged() const;

  // The polls that keyPending answered alone since the last call: each 1 us.
  void countLentPolls(uint64_t polls) { clock_.poll(polls); }
  // A poll or a delay begins: the replay's commands due by now run.
  void beginCall();
  // The host has taken in input at this call: what is staged is handed to the machine
  // if the call may take it. Whether that changed what the machine holds: a key, or a
  // stick read otherwise than it was handed before.
  bool endCall();
  // The call has moved the clock: a poll by 1 us, a delay by its length.
  void afterPoll() { clock_.poll(); }
  void afterDelay(uint16_t milliseconds) { clock_.delay(milliseconds); }
  // readKey waits: elapsedUs of real time (the time paused not counted) since the wait
  // began at virtual waitStartUs. While a run replays, its commands run as their times
  // come; otherwise what is staged is handed over at the time reached. Whether that
  // handed the machine input that changes what it holds, as endCall.
  bool duringWait(uint64_t waitStartUs, uint64_t elapsedUs);
  uint64_t nowUs() const { return clock_.nowUs(); }
  uint64_t polls() const { return clock_.polls(); }
  // The polls that may be lent before the replay's next command is due (each moves the
  // clock by 1 us, and the command must meet the call at its time); no limit otherwise.
  uint64_t pollsBeforeNextCommand() const {
    if (!replaying()) return UINT64_MAX;
    uint64_t dueUs = replay_->commands[next_].timeUs;
    return dueUs > clock_.nowUs() ? dueUs - clock_.nowUs() : 0;
  }

  // The first `verify` of the replay that did not hold: the line and what it found,
  // once. The replay checks nothing after it.
  std::optional<std::string> takeMismatch() { return std::exchange(mismatch_, std::nullopt); }
  // The demo has ended while the run replays: the checks still ahead are made against
  // the state now, and the replay is over. The first that does not hold, if one does
  // not.
  std::optional<std::string> checkAtEnd();

  RunLog& log() { return log_; }
  const RunLog& log() const { return log_; }

 private:
  // Hands what is staged to the machine at the present time, and writes it down.
  bool handOver(bool sticksToo = true);
  void runReplayDue(uint64_t untilUs);
  void run(const TimedCommand& command);
  // A check of the replay (`verify`, `picture`; any other command is none): the first
  // that does not hold is kept as the mismatch, and nothing is checked after it.
  void check(const TimedCommand& command);

  Machine& machine_;
  VirtualClock clock_;
  RunLog log_;
  KeyboardBuffer staged_;
  struct StagedStick {
    bool fresh = false;
    StickReading latest;
    std::optional<StickReading> handed;  // as the machine was last handed it
    bool pressed1 = false;
    bool pressed2 = false;
    // After a replay: the reading at the hand-over, ignored until the user moves.
    std::optional<StickReading> heldAtHandOver;
  };
  std::array<StagedStick, 2> sticks_{};
  std::optional<Script> replay_;
  std::array<StickReading, 2> replayedSticks_{};  // the sticks as the replay set them
  std::string replayPath_;
  int replayLines_ = 0;
  size_t next_ = 0;
  bool replayEnded_ = false;
  bool callMayTakeInput_ = false;
  bool callMayTakeKeys_ = false;
  bool calledBefore_ = false;
  std::optional<std::string> mismatch_;
  bool diverged_ = false;
  size_t checks_ = 0;
};

}  // namespace pc
