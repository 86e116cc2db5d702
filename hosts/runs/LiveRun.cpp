#include "hosts/runs/LiveRun.hpp"

#include <algorithm>

#include "hosts/runs/ScriptEffects.hpp"

namespace pc {

LiveRun::LiveRun(Machine& machine, std::vector<std::string> command) : machine_(machine), log_(std::move(command)) {}

bool LiveRun::loadReplayText(const std::string& text, const std::string& name, std::string& error) {
  auto parsed = parseScript(text);
  if (auto* failed = std::get_if<ScriptError>(&parsed)) {
    error = name + ":" + std::to_string(failed->line) + ": " + failed->message;
    return false;
  }
  replay_ = std::move(std::get<Script>(parsed));
  replayPath_ = name;
  replayLines_ = int(std::count(text.begin(), text.end(), '\n') + (!text.empty() && text.back() != '\n'));
  checks_ = size_t(std::count_if(replay_->commands.begin(), replay_->commands.end(), isCheck));
  return true;
}

std::optional<LiveRun::ReplayProgress> LiveRun::replayProgress() const {
  if (!replay_) return std::nullopt;
  int line = next_ < replay_->commands.size() ? replay_->commands[next_].line : replayLines_;
  return ReplayProgress{line, replayLines_};
}

void LiveRun::start() {
  if (!replay_) {
    // What the sticks read before the demo starts is in place at its start.
    handOver();
    return;
  }
  applySetup(machine_, replay_->setup);
  if (replay_->setup.noVga) log_.noteNoVga();
  runReplayDue(0);
  firePortIfSet(machine_, replay_->setup);
}

void LiveRun::stick(Stick stick, const StickReading& reading) {
  StagedStick& staged = sticks_[size_t(stick)];
  if (staged.heldAtHandOver) {
    if (reading == *staged.heldAtHandOver) return;
    staged.heldAtHandOver.reset();
  }
  staged.fresh = true;
  staged.latest = reading;
  staged.pressed1 = staged.pressed1 || reading.button1;
  staged.pressed2 = staged.pressed2 || reading.button2;
}

void LiveRun::dropStagedKeys() {
  while (staged_.takeKeystroke()) {
  }
}

bool LiveRun::inputStaged() const {
  // What arrives while a run replays is never handed over (it is dropped at the end).
  if (replaying()) return false;
  if (staged_.pending()) return true;
  for (const StagedStick& staged : sticks_) {
    if (!staged.fresh) continue;
    StickReading reading = staged.latest;
    reading.button1 = staged.pressed1;
    reading.button2 = staged.pressed2;
    if (reading != staged.handed) return true;
  }
  return false;
}

void LiveRun::beginCall() {
  // A call at the time of the one before would meet the replay's commands at that
  // earlier call (VirtualClock), so input waits for the next.
  callMayTakeInput_ = clock_.beginCall();
  // Keys reach a demo only through its calls, so the keys of the first call at time 0
  // are as good as typed before the start, where the replay puts them; the sticks are
  // read from the port between calls too, so they wait for a later call.
  callMayTakeKeys_ = callMayTakeInput_ || !calledBefore_;
  calledBefore_ = true;
  if (callMayTakeInput_ && replaying()) runReplayDue(clock_.nowUs());
}

bool LiveRun::endCall() {
  bool handed = callMayTakeKeys_ && !replaying() && handOver(callMayTakeInput_);
  callMayTakeInput_ = callMayTakeKeys_ = false;
  return handed;
}

bool LiveRun::duringWait(uint64_t waitStartUs, uint64_t elapsedUs) {
  if (replaying()) {
    // As the headless host does, but at the live pace: each command once its time has
    // come in real time, until a key waits.
    uint64_t reachedUs = waitStartUs + elapsedUs;
    while (replaying() && !machine_.keyboard.pending() && replay_->commands[next_].timeUs <= reachedUs) {
      clock_.advanceTo(replay_->commands[next_].timeUs);
      run(replay_->commands[next_++]);
    }
    runReplayDue(clock_.nowUs());
    clock_.beginCall();
    return false;
  }
  bool staged = staged_.pending() || sticks_[0].fresh || sticks_[1].fresh;
  if (!staged) return false;
  clock_.advanceTo(waitStartUs + elapsedUs);
  // The call of the wait itself began one microsecond earlier at least (the poll of
  // readKey), so its time is later than the call before.
  clock_.beginCall();
  return handOver();
}

bool LiveRun::handOver(bool sticksToo) {
  uint64_t nowUs = clock_.nowUs();
  bool changed = false;
  while (auto key = staged_.takeKeystroke()) {
    machine_.keyboard.push(key->character, key->scanCode);
    log_.key(nowUs, *key);
    changed = true;
  }
  if (!sticksToo) return changed;
  for (Stick stick : {Stick::A, Stick::B}) {
    StagedStick& staged = sticks_[size_t(stick)];
    if (!staged.fresh) continue;
    StickReading reading = staged.latest;
    reading.button1 = staged.pressed1;
    reading.button2 = staged.pressed2;
    applyStickReading(machine_.gamePort, stick, log_.stick(nowUs, stick, reading));
    changed = changed || reading != staged.handed;
    staged.handed = reading;
    // A press handed over once; from now on the reading as it stands.
    staged.pressed1 = staged.latest.button1;
    staged.pressed2 = staged.latest.button2;
    staged.fresh = staged.pressed1 != reading.button1 || staged.pressed2 != reading.button2;
  }
  return changed;
}

void LiveRun::runReplayDue(uint64_t untilUs) {
  while (replaying() && replay_->commands[next_].timeUs <= untilUs) run(replay_->commands[next_++]);
  if (replay_ && !replaying() && !replayEnded_ && next_ == replay_->commands.size()) {
    replayEnded_ = true;
    next_ = replay_->commands.size() + 1;  // told once
    // What the user typed meanwhile is dropped: the demo is theirs from here, the
    // sticks where the replay left them until the user moves them.
    dropStagedKeys();
    for (Stick stick : {Stick::A, Stick::B}) {
      StagedStick& staged = sticks_[size_t(stick)];
      staged.handed = replayedSticks_[size_t(stick)];
      staged.heldAtHandOver = staged.latest;
      staged.fresh = false;
      staged.pressed1 = staged.pressed2 = false;
    }
  }
}

void LiveRun::run(const TimedCommand& command) {
  if (applyInput(machine_, command)) {
    // Written down as the live host writes its own input, so a run saved after a
    // replay holds the replay too.
    if (const auto* key = std::get_if<KeyCommand>(&command.action)) {
      log_.key(clock_.nowUs(), *key);
    } else if (const auto* stick = std::get_if<StickCommand>(&command.action)) {
      StickReading& reading = replayedSticks_[size_t(stick->stick)];
      reading.attached = stick->attached;
      if (stick->attached) {
        reading.x = stick->x;
        reading.y = stick->y;
      }
      log_.stick(clock_.nowUs(), stick->stick, reading);
    } else if (const auto* button = std::get_if<ButtonCommand>(&command.action)) {
      StickReading& reading = replayedSticks_[size_t(button->button / 2)];
      (button->button % 2 == 0 ? reading.button1 : reading.button2) = button->held;
      log_.stick(clock_.nowUs(), Stick(button->button / 2), reading);
    }
    return;
  }
  check(command);
  // snap, record, stop and end are the headless host's; a live replay hands over there.
}

void LiveRun::check(const TimedCommand& command) {
  if (diverged_) return;
  mismatch_ = failedCheck(machine_, command, replayPath_);
  diverged_ = mismatch_.has_value();
}

std::optional<std::string> LiveRun::checkAtEnd() {
  if (!replaying()) return takeMismatch();
  for (; next_ < replay_->commands.size(); ++next_) {
    check(replay_->commands[next_]);
  }
  next_ = replay_->commands.size() + 1;  // over, and told by the caller
  return takeMismatch();
}

}  // namespace pc
