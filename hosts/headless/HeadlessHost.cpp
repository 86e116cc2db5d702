/*
 * Plays a script's commands against the demo while the demo's own calls move a virtual clock. A
 * poll, wait or delay first settles the polls lent to keyPending, then runs what is due and lends
 * anew up to the next event. next_ marks the first command not yet run; planNextEvent must follow
 * a change to it or to the observation time, or polls would be lent past an event. Early ends are
 * thrown as RunStopped, which runDemo catches before it calls finish.
 */
#include "hosts/headless/HeadlessHost.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <type_traits>

#include "hosts/headless/Snapshot.hpp"
#include "hosts/runs/ScriptEffects.hpp"
#include "machine/Machine.hpp"

namespace pc {

HeadlessHost::HeadlessHost(Machine& machine, Script script, std::string scriptName, std::filesystem::path outputFolder)
    : machine_(machine),
      script_(std::move(script)),
      scriptName_(std::move(scriptName)),
      outputFolder_(std::move(outputFolder)) {}

HeadlessHost::~HeadlessHost() = default;

void HeadlessHost::start() {
  applySetup(machine_, script_.setup);
  runDueCommands();
  // Fired after the sticks of time 0 are in place, as if by a program run just before.
  firePortIfSet(machine_, script_.setup);
}

int HeadlessHost::finish(int exitStatus) {
  // Settled first, since the recording and the snapshot take their end time from the clock.
  countLentPolls();
  std::string error;
  bool recorded = finishRecording(error);
  if (!recorded) std::fprintf(stderr, "%s: %s\n", scriptName_.c_str(), error.c_str());
  // Comes only after the recording is closed, so that a signal cannot skip that.
  endByPendingSignal();
  if (wentAnotherWay_ || !verifiedAtEnd()) exitStatus = wentAnotherWayStatus;
  if (!writeSnapshot(machine_, outputFolder_, exitSnapshotName, {clock_.nowUs(), exitStatus}, error)) {
    std::fprintf(stderr, "%s: %s\n", scriptName_.c_str(), error.c_str());
    return filesNotWrittenStatus;
  }
  return recorded ? exitStatus : filesNotWrittenStatus;
}

void HeadlessHost::handleEvents() {
  // Observed before the due commands, so that a stop due now still gets the current screen.
  if (recording_ && clock_.nowUs() >= nextObservationUs_) observeScreen();
  runDueCommands();
  stopIfOverrun();
}

void HeadlessHost::observeScreen() {
  recording_->observe(machine_, clock_.nowUs());
  nextObservationUs_ = clock_.nowUs() + recordingPollUs;
  // Signal 2, for example, ends the run with status 130.
  if (int signalNumber = DeferredSignals::pending()) throw RunStopped{128 + signalNumber};
}

// recording_ is emptied even on failure, so that finish does not close it a second time after a
// failed stop command has thrown.
bool HeadlessHost::finishRecording(std::string& error) {
  if (recording_ == nullptr) return true;
  bool written = recording_->finish(clock_.nowUs(), error);
  recording_.reset();
  return written;
}

void HeadlessHost::waitForInput() {
  countLentPolls();
  if (recording_) observeScreen();
  // The demo does nothing while it waits, so time jumps from command to command until one queues a
  // key; the other commands on the way run in order.
  while (!machine_.keyboard.pending() && next_ < script_.commands.size()) {
    const TimedCommand& command = script_.commands[next_++];
    clock_.advanceTo(command.timeUs);
    run(command);
  }
  runDueCommands();
  if (!machine_.keyboard.pending()) {
    stop("the script has run out and the demo waits for a key that will never come", 124);
  }
  lendPolls();
}

void HeadlessHost::delay(uint16_t milliseconds) {
  countLentPolls();
  if (recording_) observeScreen();
  runDueCommands();
  // The delay is one jump: with delay(10) called at 0, a command set for 4000 us runs at the first
  // call after it, at 10000 us.
  clock_.delay(milliseconds);
  stopIfOverrun();
  lendPolls();
}

// At 1000 us with the next event at 1500, 500 polls are lent; if 120 of them are used,
// countLentPolls moves the clock to 1120. A waiting key lends none, and the cap keeps the loan
// within int32_t.
void HeadlessHost::lendPolls() {
  constexpr uint64_t mostLent = uint64_t(INT32_MAX);
  uint64_t now = clock_.nowUs();
  uint64_t untilDue = nextEventUs_ > now ? nextEventUs_ - now : 0;
  if (machine_.keyboard.pending()) untilDue = 0;
  pollsLentAtCall_ = lentPolls = int32_t(std::min(untilDue, mostLent));
}

void HeadlessHost::runDueCommands() {
  while (next_ < script_.commands.size() && script_.commands[next_].timeUs <= clock_.nowUs()) {
    // next_ moves on before the command runs, since run may throw and finish must not meet the
    // same command again.
    run(script_.commands[next_++]);
  }
  planNextEvent();
}

void HeadlessHost::planNextEvent() {
  uint64_t nowUs = clock_.nowUs();
  if (next_ < script_.commands.size()) {
    nextEventUs_ = script_.commands[next_].timeUs;
  } else if (nowUs < script_.endUs) {
    nextEventUs_ = script_.endUs;
  } else {
    // The added 1 matches the strict comparison in stopIfOverrun. With endUs and the clock both at
    // 5000000, the next look is at 5001000, not 15000001.
    nextEventUs_ = std::min(script_.endUs + overrunUs + 1, nowUs + realTimeCheckUs);
  }
  if (recording_) nextEventUs_ = std::min(nextEventUs_, nextObservationUs_);
}

void HeadlessHost::run(const TimedCommand& command) {
  Machine& m = machine_;
  uint64_t nowUs = clock_.nowUs();
  // An input late by even 1 us could meet the demo in another state, so an exact run ends before
  // applying it; commands that are not input may run late.
  if (script_.setup.exact && command.isInput() && nowUs != command.timeUs) {
    std::fprintf(stderr,
                 "%s:%d: the run went another way (this input reached the demo at a call at %lluus, "
                 "not at %lluus as in the run saved)\n",
                 scriptName_.c_str(), command.line, static_cast<unsigned long long>(nowUs),
                 static_cast<unsigned long long>(command.timeUs));
    wentAnotherWay_ = true;
    throw RunStopped{wentAnotherWayStatus};
  }
  std::visit(
      [&](const auto& action) {
        using Action = std::decay_t<decltype(action)>;
        if constexpr (std::is_same_v<Action, KeyCommand> || std::is_same_v<Action, StickCommand> ||
                      std::is_same_v<Action, ButtonCommand>) {
          applyInput(m, command);
        } else if constexpr (std::is_same_v<Action, SnapCommand>) {
          std::string error;
          if (!writeSnapshot(m, outputFolder_, action.name, {nowUs, std::nullopt}, error)) {
            stop(error, 2);
          }
        } else if constexpr (std::is_same_v<Action, RecordCommand>) {
          Recording::Options options;
          options.folder = outputFolder_;
          options.fileName = action.name + ".gif";
          options.size = {action.width, action.height};
          options.whenFull = EncoderThread::WhenFull::wait;
          options.frameIntervalUs = action.frameIntervalUs;
          std::string error;
          recording_ = Recording::start(m, nowUs, options, error);
          if (recording_ == nullptr) stop(error, 2);
          nextObservationUs_ = nowUs + recordingPollUs;
        } else if constexpr (std::is_same_v<Action, StopCommand>) {
          std::string error;
          if (!finishRecording(error)) stop(error, 2);
        } else if constexpr (std::is_same_v<Action, VerifyCommand> || std::is_same_v<Action, PictureCommand>) {
          if (!holds(command)) throw RunStopped{wentAnotherWayStatus};
        } else {
          throw RunStopped{action.exitStatus};
        }
      },
      command.action);
}

bool HeadlessHost::holds(const TimedCommand& command) {
  std::optional<std::string> failure = failedCheck(machine_, command, scriptName_);
  if (!failure) return true;
  wentAnotherWay_ = true;
  std::fprintf(stderr, "%s\n", failure->c_str());
  return false;
}

// The clock stays where the demo ended; the remaining commands go through holds in order, up to
// the first that fails.
bool HeadlessHost::verifiedAtEnd() {
  for (; next_ < script_.commands.size(); ++next_) {
    if (!holds(script_.commands[next_])) return false;
  }
  return true;
}

void HeadlessHost::stopIfOverrun() {
  uint64_t nowUs = clock_.nowUs();
  if (next_ < script_.commands.size() || nowUs < script_.endUs) return;
  if (nowUs > script_.endUs + overrunUs) {
    stop("the script has run out and the demo still runs 10 s of virtual time later", 124);
  }
  auto now = std::chrono::steady_clock::now();
  // The 2 s count from the first call that finds the script run out. Polls move the clock by only
  // 1 us, so the virtual limit alone could take ten million of them.
  if (!ranOutAt_) ranOutAt_ = now;
  if (now - *ranOutAt_ >= overrunRealTime) {
    stop("the script has run out and the demo still runs 2 s of real time later", 124);
  }
}

void HeadlessHost::stop(const std::string& why, int exitStatus) {
  std::fprintf(stderr, "%s: %s\n", scriptName_.c_str(), why.c_str());
  throw RunStopped{exitStatus};
}

}  // namespace pc
