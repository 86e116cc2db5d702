#include "hosts/runs/LiveCalls.hpp"

#include <algorithm>

#include "hosts/common/StateHash.hpp"
#include "platform/Host.hpp"

namespace pc {

LiveCalls::LiveCalls(Machine& machine, LiveHost& host, int32_t& lentPolls, std::vector<std::string> command,
                     Pacing::ClockReader clock)
    : machine_(machine),
      host_(host),
      lentPolls_(lentPolls),
      pacing_(std::move(clock)),
      run_(machine, std::move(command)) {
  pacing_.start(pacing_.now());
}

LiveCalls::~LiveCalls() {
  if (changeWatch.context == this) watchChanges(false);
}

void LiveCalls::watchChanges(bool on) { changeWatch = on ? ChangeWatch{true, onChange, this} : ChangeWatch{}; }

void LiveCalls::onChange(const Change& change, void* calls) {
  static_cast<LiveCalls*>(calls)->host_.changeMade(change);
}

void LiveCalls::start() {
  run_.start();
  followReplay();
}

void LiveCalls::countLentPolls() {
  run_.countLentPolls(uint64_t(pollsLentAtCall_ - lentPolls_));
  pollsLentAtCall_ = lentPolls_ = 0;
}

void LiveCalls::stopIfSignalled() {
  if (int signalNumber = host_.pendingSignal())
    stop(128 + signalNumber, "ended by signal " + std::to_string(signalNumber));
}

void LiveHost::stopRun(int exitStatus) { throw RunStopped{exitStatus}; }

void LiveCalls::stop(int exitStatus, const std::string& how) {
  stoppedBy_ = how;
  host_.stopRun(exitStatus);
}

bool LiveCalls::setPaused(bool paused) {
  if (!pause_.set(paused, pacing_.now())) return false;
  host_.runChanged();
  return true;
}

void LiveCalls::holdWhilePaused() {
  while (pause_.on()) {
    host_.restWhilePaused();
    // What is typed while paused is not the demo's.
    run_.dropStagedKeys();
    stopIfSignalled();
  }
}

void LiveCalls::beginCall() {
  countLentPolls();
  stopIfSignalled();
  holdWhilePaused();
  run_.beginCall();
  followReplay();
}

void LiveCalls::followReplay() {
  if (auto mismatch = run_.takeMismatch()) {
    wentAnotherWay_ = true;
    host_.tell(*mismatch);
    stop(wentAnotherWayStatus, "the replay went another way");
  }
  if (run_.takeReplayEnded()) {
    replayHeld_ = run_.checks();
    host_.tell(replayHeldMessage(run_.checks()));
    host_.tell(replayEndedMessage);
    host_.runChanged();
  }
}

void LiveCalls::endCall() {
  if (run_.endCall()) {
    // A demo that has just been handed input has work to do, though its screen has not
    // changed yet (ball reads the key that starts it, then polls once more before it
    // draws): it is not taken for waiting until its screen has stayed the same again.
    pacing_.screenChanged(pacing_.now());
  }
  followReplay();
}

void LiveCalls::lendPolls() {
  // Only while no key waits: a lent poll finds none (platform/Keyboard.hpp); and none
  // while input waits to be handed over at the next call.
  uint64_t stride = machine_.keyboard.pending() || run_.inputStaged() ? 0 : uint64_t(pacing_.pollStride() - 1);
  uint64_t dueUs = host_.nextCallDueUs();
  uint64_t beforeHostsCall = dueUs > run_.nowUs() ? dueUs - run_.nowUs() : 0;
  lentPolls_ = pollsLentAtCall_ = int32_t(std::min({stride, run_.pollsBeforeNextCommand(), beforeHostsCall}));
}

void LiveCalls::poll() {
  host_.callBegins(LiveHost::Call::poll);
  beginCall();
  TimePoint now = pacing_.readClockAtPoll();
  host_.attend(now, TimePoint::max(), false);
  holdWhilePaused();
  if (pacing_.idle(now) && !machine_.keyboard.pending() && !run_.inputStaged() && !run_.replaying()) {
    host_.restAtPoll(now);
  }
  endCall();
  run_.afterPoll();
  lendPolls();
}

void LiveCalls::waitForKey() {
  host_.callBegins(LiveHost::Call::wait);
  countLentPolls();
  holdWhilePaused();
  uint64_t waitStartUs = run_.nowUs();
  TimePoint waitStart = pacing_.now();
  Duration pausedBefore = pause_.total(waitStart);
  bool inputWaiting = false;
  for (;;) {
    host_.attend(pacing_.now(), TimePoint::max(), inputWaiting);
    holdWhilePaused();
    stopIfSignalled();
    TimePoint now = pacing_.now();
    auto waited =
        std::chrono::duration_cast<std::chrono::microseconds>(pause_.runningTime(waitStart, pausedBefore, now));
    if (run_.duringWait(waitStartUs, uint64_t(std::max<int64_t>(waited.count(), 0)))) pacing_.screenChanged(now);
    followReplay();
    if (machine_.keyboard.pending()) break;
    inputWaiting = run_.inputStaged() || host_.restInWait(now, run_.replaying());
  }
  lendPolls();
}

void LiveCalls::delay(uint16_t milliseconds) {
  host_.callBegins(LiveHost::Call::delay);
  beginCall();
  endCall();
  TimePoint now = pacing_.now();
  deadline_.begin(std::chrono::milliseconds(milliseconds), now, pause_.total(now));
  bool inputWaiting = false;
  for (;;) {
    now = pacing_.now();
    host_.attend(now, deadline_.at(pause_.total(now)), inputWaiting);
    holdWhilePaused();
    stopIfSignalled();
    now = pacing_.now();
    TimePoint deadline = deadline_.at(pause_.total(now));
    if (now >= deadline) break;
    TimePoint wakeAt = host_.wakeInDelay(now, deadline);
    inputWaiting = wakeAt >= deadline ? host_.sleepToDeadline(deadline) : host_.sleepUntil(wakeAt);
  }
  ++delays_;
  run_.afterDelay(milliseconds);
  lendPolls();
}

int LiveCalls::finish(int exitStatus) {
  countLentPolls();
  if (wentAnotherWay_) return wentAnotherWayStatus;
  // A run the host stopped (the window closed, a signal) ended before its replay did:
  // nothing of it is checked, or told, past that point.
  if (!run_.replaying() || !stoppedBy_.empty()) return exitStatus;
  // The checks that the clock had not reached when the demo ended are made against the
  // state at the end, as a headless replay makes them.
  if (auto mismatch = run_.checkAtEnd()) {
    wentAnotherWay_ = true;
    host_.tell(*mismatch);
    return wentAnotherWayStatus;
  }
  host_.tell(replayHeldMessage(run_.checks()));
  return exitStatus;
}

RunLog::Ending LiveCalls::ending(std::optional<int> exitStatus) const {
  // Inside a call the clock stands at the call's own time (a poll and a delay move it
  // at their end), where a replay meets the state that the demo had then.
  return {run_.nowUs(), stateHash(machine_),      exitStatus, !stoppedBy_.empty() && exitStatus.has_value(),
          stoppedBy_,   lastPictureHash(machine_)};
}

}  // namespace pc
