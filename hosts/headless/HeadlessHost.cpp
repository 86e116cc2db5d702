#include "hosts/headless/HeadlessHost.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <type_traits>

#include "hosts/headless/Snapshot.hpp"
#include "machine/Machine.hpp"

namespace pc {

HeadlessHost::HeadlessHost(Machine& machine, Script script, std::string scriptName, std::filesystem::path outputFolder)
    : machine_(machine),
      script_(std::move(script)),
      scriptName_(std::move(scriptName)),
      outputFolder_(std::move(outputFolder)) {}

HeadlessHost::~HeadlessHost() = default;

void HeadlessHost::start() {
  Machine& m = machine_;
  const ScriptSetup& setup = script_.setup;
  m.vga.hasMode13h = !setup.noVga;
  if (setup.nearHeapBytes) m.nearHeap.setCapacity(*setup.nearHeapBytes);
  if (setup.farHeapBytes) m.farHeap.setCapacity(*setup.farHeapBytes);
  if (setup.attribute) {
    // The screen at start is blank in that attribute; the console takes it from the
    // cell under the cursor with the blink bit cleared.
    m.vga.textScreen.clear(*setup.attribute);
    m.console.attribute = *setup.attribute & 0x7F;
  }
  m.vga.cursorColumn = setup.cursorColumn - 1;
  m.vga.cursorRow = setup.cursorRow - 1;
  runDueCommands();
  // Fired after the sticks of time 0 are in place, as if by a program run just before.
  if (setup.portFired) m.gamePort.fire();
}

int HeadlessHost::finish(int exitStatus) {
  countLentPolls();
  std::string error;
  bool recorded = finishRecording(error);
  if (!recorded) std::fprintf(stderr, "%s: %s\n", scriptName_.c_str(), error.c_str());
  endByPendingSignal();
  if (!writeSnapshot(machine_, outputFolder_, exitSnapshotName, {clockUs_, exitStatus}, error)) {
    std::fprintf(stderr, "%s: %s\n", scriptName_.c_str(), error.c_str());
    return filesNotWrittenStatus;
  }
  return recorded ? exitStatus : filesNotWrittenStatus;
}

void HeadlessHost::handleEvents() {
  if (recording_ && clockUs_ >= nextObservationUs_) observeScreen();
  runDueCommands();
  stopIfOverrun();
}

void HeadlessHost::observeScreen() {
  recording_->observe(machine_, clockUs_);
  nextObservationUs_ = clockUs_ + recordingPollUs;
  if (int signalNumber = DeferredSignals::pending()) throw RunStopped{128 + signalNumber};
}

bool HeadlessHost::finishRecording(std::string& error) {
  if (recording_ == nullptr) return true;
  bool written = recording_->finish(clockUs_, error);
  recording_.reset();
  return written;
}

void HeadlessHost::waitForInput() {
  countLentPolls();
  if (recording_) observeScreen();
  while (!machine_.keyboard.pending() && next_ < script_.commands.size()) {
    const TimedCommand& command = script_.commands[next_++];
    if (command.timeUs > clockUs_) clockUs_ = command.timeUs;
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
  clockUs_ += uint64_t(milliseconds) * 1000;
  stopIfOverrun();
  lendPolls();
}

void HeadlessHost::lendPolls() {
  constexpr uint64_t mostLent = uint64_t(INT32_MAX);
  uint64_t untilDue = nextEventUs_ > clockUs_ ? nextEventUs_ - clockUs_ : 0;
  if (machine_.keyboard.pending()) untilDue = 0;
  lentPolls_ = pollsWithoutHost = int32_t(std::min(untilDue, mostLent));
}

void HeadlessHost::runDueCommands() {
  while (next_ < script_.commands.size() && script_.commands[next_].timeUs <= clockUs_) {
    run(script_.commands[next_++]);
  }
  planNextEvent();
}

void HeadlessHost::planNextEvent() {
  if (next_ < script_.commands.size()) {
    nextEventUs_ = script_.commands[next_].timeUs;
  } else if (clockUs_ < script_.endUs) {
    nextEventUs_ = script_.endUs;
  } else {
    nextEventUs_ = std::min(script_.endUs + overrunUs + 1, clockUs_ + realTimeCheckUs);
  }
  if (recording_) nextEventUs_ = std::min(nextEventUs_, nextObservationUs_);
}

void HeadlessHost::run(const TimedCommand& command) {
  Machine& m = machine_;
  std::visit(
      [&](const auto& action) {
        using Action = std::decay_t<decltype(action)>;
        if constexpr (std::is_same_v<Action, KeyCommand>) {
          m.keyboard.push(action.character, action.scanCode);
        } else if constexpr (std::is_same_v<Action, StickCommand>) {
          if (action.attached) {
            m.gamePort.attach(action.stick, action.x, action.y);
          } else {
            m.gamePort.detach(action.stick);
          }
        } else if constexpr (std::is_same_v<Action, ButtonCommand>) {
          m.gamePort.setButton(action.button, action.held);
        } else if constexpr (std::is_same_v<Action, SnapCommand>) {
          std::string error;
          if (!writeSnapshot(m, outputFolder_, action.name, {clockUs_, std::nullopt}, error)) {
            stop(error, 2);
          }
        } else if constexpr (std::is_same_v<Action, RecordCommand>) {
          Recording::Options options{
              outputFolder_, action.name + ".gif", {action.width, action.height}, EncoderThread::WhenFull::wait};
          options.frameIntervalUs = action.frameIntervalUs;
          std::string error;
          recording_ = Recording::start(m, clockUs_, options, error);
          if (recording_ == nullptr) stop(error, 2);
          nextObservationUs_ = clockUs_ + recordingPollUs;
        } else {
          std::string error;
          if (!finishRecording(error)) stop(error, 2);
        }
      },
      command.action);
}

void HeadlessHost::stopIfOverrun() {
  if (next_ < script_.commands.size() || clockUs_ < script_.endUs) return;
  if (clockUs_ > script_.endUs + overrunUs) {
    stop("the script has run out and the demo still runs 10 s of virtual time later", 124);
  }
  auto now = std::chrono::steady_clock::now();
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
