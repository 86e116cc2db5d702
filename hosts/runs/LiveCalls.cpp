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
  lastCallEnded_ = pacing_.now();
}

LiveCalls::~LiveCalls() {
  if (changeWatch.context == this) watchChanges(false);
}

void LiveCalls::watchChanges(bool on) {
  hostWatches_ = on;
  updateWatch();
}

void LiveCalls::countChanges(bool on) {
  counting_ = on;
  updateWatch();
}

void LiveCalls::updateWatch() {
  bool on = hostWatches_ || counting_ || holdingChanges();
  if (on) {
    changeWatch = ChangeWatch{true, onChange, this, {}};
  } else if (changeWatch.context == this) {
    changeWatch = ChangeWatch{};
  }
}

void LiveCalls::onChange(const Change& change, void* context) {
  auto& calls = *static_cast<LiveCalls*>(context);
  ++(change.kind == Change::Kind::video ? calls.changes_.videoWrites : calls.changes_.dacWrites);
  // A write that leaves the byte as it was changes nothing on the screen.
  if (change.before != change.after) {
    if (calls.holdingChanges()) {
      calls.held_.add(change);
    } else {
      calls.changes_.last = change;
    }
  }
  if (calls.hostWatches_) calls.host_.changeMade(change);
}

bool LiveCalls::setSpeed(Speed speed) {
  if (speed.kind == Speed::Kind::max && !run_.replaying()) speed = Speed::full();
  if (speed == speed_) return false;
  speed_ = speed;
  paceRestarts_ = true;
  updateWatch();
  host_.runChanged();
  return true;
}

void LiveCalls::pauseBeforeFirstChange() {
  pauseAtFirstChange_ = true;
  updateWatch();
}

bool LiveCalls::step(Step step) {
  if (!pause_.on() || step == Step::none) return false;
  step_ = step;
  return true;
}

void LiveCalls::showNextHeld(TimePoint now) {
  const Change& change = held_.showNext(machine_);
  changes_.last = change;
  pace_.shown(now);
  host_.changeShown(change);
}

void LiveCalls::holdAtCall() {
  TimePoint now = pacing_.now();
  bool slowed = speed_.kind == Speed::Kind::slowed && !pause_.on();
  if (!held_.empty() || slowed) {
    held_.hideAll(machine_);
    pace_.begin(speed_, held_.size(), ranSinceLastCall(now), now);
  }
  Duration pausedBefore = pause_.total(now);
  size_t paceFrom = 0;  // the changes shown when the pace began
  // Changes held while paused, which a host may be showing the count of.
  bool heldWhilePaused = false;
  for (;;) {
    stopIfSignalled();
    now = pacing_.now();
    if (pause_.on()) {
      heldWhilePaused = heldWhilePaused || !held_.empty();
      if (step_ == Step::change && held_.hidden() > 0) {
        step_ = Step::none;
        showNextHeld(now);
        continue;
      }
      if (step_ == Step::call && held_.hidden() > 0) {
        step_ = Step::none;
        while (held_.hidden() > 0) showNextHeld(now);
        continue;
      }
      // A step with nothing left to show lets the demo run on to make it.
      if (step_ != Step::none) break;
      host_.restWhilePaused();
      // What is typed while paused is not the demo's.
      run_.dropStagedKeys();
      continue;
    }
    if (!speed_.holdsChanges()) {
      while (held_.hidden() > 0) showNextHeld(now);
      break;
    }
    // A pause, or a new speed, moves what is still ahead.
    Duration pausedNow = pause_.total(now);
    if (pausedNow != pausedBefore) pace_.moveBy(pausedNow - pausedBefore);
    pausedBefore = pausedNow;
    if (std::exchange(paceRestarts_, false)) {
      pace_.begin(speed_, held_.hidden(), Duration{}, now);
      paceFrom = held_.shown();
    }
    TimePoint due = pace_.dueAt(held_.shown() - paceFrom);
    if (now >= due) {
      if (held_.hidden() == 0) break;
      showNextHeld(now);
      continue;
    }
    host_.attend(now, due, false);
    now = pacing_.now();
    if (now < due && !pause_.on() && !paceRestarts_) host_.sleepUntil(host_.wakeInDelay(now, due));
  }
  held_.clear();
  paceRestarts_ = false;
  if (heldWhilePaused) host_.runChanged();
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
  // What the demo drew stands in the machine again, for what is saved of the run.
  held_.showAll(machine_);
  stoppedBy_ = how;
  host_.stopRun(exitStatus);
}

bool LiveCalls::setPaused(bool paused) {
  if (!pause_.set(paused, pacing_.now())) return false;
  if (!paused) step_ = Step::none;
  updateWatch();
  host_.runChanged();
  return true;
}

void LiveCalls::holdWhilePaused() {
  if (pause_.on()) holdAtCall();
}

void LiveCalls::beginCall() {
  countLentPolls();
  stopIfSignalled();
  if (pauseAtFirstChange_ && !held_.empty()) {
    pauseAtFirstChange_ = false;
    setPaused(true);
  }
  if (!held_.empty() || pause_.on() || speed_.kind == Speed::Kind::slowed) holdAtCall();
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
  callEnds();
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
    uint64_t waitedUs = uint64_t(std::max<int64_t>(waited.count(), 0));
    if (speed_.kind == Speed::Kind::slowed) waitedUs /= speed_.amount;
    // At max a replay's next command is reached at once.
    if (speed_.kind == Speed::Kind::max && run_.replaying())
      waitedUs = std::max(waitedUs, run_.nowUs() + run_.pollsBeforeNextCommand() - waitStartUs);
    if (run_.duringWait(waitStartUs, waitedUs)) pacing_.screenChanged(now);
    followReplay();
    if (machine_.keyboard.pending()) break;
    inputWaiting = run_.inputStaged() || host_.restInWait(now, run_.replaying());
  }
  lendPolls();
  callEnds();
}

void LiveCalls::delay(uint16_t milliseconds) {
  host_.callBegins(LiveHost::Call::delay);
  beginCall();
  endCall();
  TimePoint now = pacing_.now();
  Duration length = std::chrono::milliseconds(milliseconds);
  if (speed_.kind == Speed::Kind::slowed) length *= speed_.amount;
  // A step runs the demo on through its delays; at max they are not waited.
  if (pause_.on() || (speed_.kind == Speed::Kind::max && run_.replaying())) length = Duration{};
  deadline_.begin(length, now, pause_.total(now));
  bool inputWaiting = false;
  for (;;) {
    now = pacing_.now();
    host_.attend(now, deadline_.at(pause_.total(now)), inputWaiting);
    holdWhilePaused();
    stopIfSignalled();
    // Paused in a delay begun before, a step runs the demo on too: the rest of the
    // delay is not waited (a pause would otherwise stretch it for as long as it lasts).
    if (pause_.on() && step_ != Step::none) break;
    now = pacing_.now();
    TimePoint deadline = deadline_.at(pause_.total(now));
    if (now >= deadline) break;
    TimePoint wakeAt = host_.wakeInDelay(now, deadline);
    inputWaiting = wakeAt >= deadline ? host_.sleepToDeadline(deadline) : host_.sleepUntil(wakeAt);
  }
  ++delays_;
  run_.afterDelay(milliseconds);
  lendPolls();
  callEnds();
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

RunLog::Ending LiveCalls::ending(std::optional<int> exitStatus) {
  // Inside a call the clock stands at the call's own time (a poll and a delay move it
  // at their end), where a replay meets the state that the demo had then: with every
  // change it made, those still held back from the picture too.
  size_t shown = held_.shown();
  held_.showAll(machine_);
  RunLog::Ending ending{run_.nowUs(), stateHash(machine_),      exitStatus, !stoppedBy_.empty() && exitStatus.has_value(),
                        stoppedBy_,   lastPictureHash(machine_)};
  held_.hideBackTo(machine_, shown);
  return ending;
}

}  // namespace pc
