#include "hosts/interactive/InteractiveHost.hpp"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <utility>

#include "hosts/window/DisplayWatch.hpp"
#include "machine/KeyboardBuffer.hpp"
#include "machine/Machine.hpp"

namespace pc {

namespace {

using namespace std::chrono_literals;

constexpr auto pausedWake = 50ms;  // input wakes a pause sooner

timespec timespecOf(std::chrono::nanoseconds duration) {
  auto seconds = std::chrono::duration_cast<std::chrono::seconds>(duration);
  return {time_t(seconds.count()), long((duration - seconds).count())};
}

}  // namespace

InteractiveHost::InteractiveHost(Machine& machine, int32_t& lentPolls, std::string demoName,
                                 std::vector<std::string> command, RunFiles files, std::unique_ptr<LiveDevices> devices)
    : machine_(machine),
      demoName_(std::move(demoName)),
      files_(std::move(files)),
      devices_(std::move(devices)),
      // Held while a run is to be saved, so that an ending signal still saves it.
      heldSignals_(files_.saveTo.empty() ? nullptr : std::make_unique<DeferredSignals>()),
      calls_(machine_, *this, lentPolls, std::move(command)),
      actions_(machine_, demoName_, calls_, *devices_, files_.replay) {
  applySticks();
  // For a person at a terminal: where the keys are told.
  if (isatty(STDERR_FILENO)) {
    std::fprintf(stderr, "%s: Ctrl+F1 shows the hotkeys; %s --help tells the keys\n", demoName_.c_str(),
                 demoName_.c_str());
  }
}

InteractiveHost::~InteractiveHost() = default;

void InteractiveHost::start() {
  if (!files_.replay.empty()) {
    std::string error;
    if (!calls_.run().loadReplay(files_.replay, error)) {
      tell(cannotReplayMessage(error));
      throw RunStopped{2};
    }
    tell(replayStartsMessage(files_.replay));
  }
  calls_.setSpeed(startSpeed_.speed);
  if (startSpeed_.paused) calls_.pauseBeforeFirstChange();
  actions_.showTitle();
  textWindowAtStart_ = devices_->openTextWindow(actions_.title());
  if (textWindowAtStart_) {
    calls_.pacing().setFrameRate(devices_->framesPerSecond(), calls_.pacing().now());
    // The window's mouse is joystick A from the demo's first reading on.
    applySticks();
  }
  calls_.start();
}

bool InteractiveHost::openGraphics() {
  graphicsAsked_ = true;
  if (!devices_->openGraphics(actions_.title())) {
    // Without mode 13h the replay would go another way at its first picture: it is the
    // headless host's to replay where nothing can be shown.
    if (calls_.run().replaying()) {
      tell("cannot replay " + files_.replay +
           " without a display or a terminal to show it (PCSIM_SCRIPT=" + files_.replay + " replays it headless)");
      calls_.stop(2, "no display to replay on");
    }
    return false;
  }
  calls_.pacing().setFrameRate(devices_->framesPerSecond(), calls_.pacing().now());
  return true;
}

int InteractiveHost::finish(int exitStatus) {
  exitStatus = calls_.finish(exitStatus);
  std::string saved = saveWholeRun(calls_.ending(exitStatus));
  std::string outcome = actions_.finishRecording();
  // A text demo that has told its screen and ended: not one that the user ended (a key,
  // a click as a graphics demo takes it, closing the window), nor a replay, whose keys
  // are the saved run's.
  bool endedByItself = !keyTyped_ && !graphicsAsked_ && files_.replay.empty() && !calls_.ending(exitStatus).endedByUser;
  if (textWindowAtStart_ && endedByItself) holdUntilTheUserCloses(exitStatus);
  devices_->close();
  if (!outcome.empty()) tell(outcome);
  if (!saved.empty()) tell(saved);
  endByPendingSignal();
  return exitStatus;
}

std::string InteractiveHost::saveWholeRun(const RunLog::Ending& ending) {
  if (files_.saveTo.empty() || runSaved_) return "";
  runSaved_ = true;
  std::string error;
  return calls_.run().log().save(files_.saveTo, ending, error) ? "run saved as " + files_.saveTo
                                                               : "the run was not saved: " + error;
}

std::string InteractiveHost::finishBeforeLosingDisplay() {
  std::string lines;
  auto add = [&](const std::string& outcome) {
    if (!outcome.empty()) lines += (lines.empty() ? "" : "\n") + demoName_ + ": " + outcome;
  };
  add(actions_.finishRecording(false));
  RunLog::Ending ending = calls_.ending(lostDisplayStatus);
  ending.endedByUser = true;
  ending.how = "the connection to the display was lost";
  add(saveWholeRun(ending));
  return lines;
}

void InteractiveHost::callBegins(Call call) {
  ++demoTurns_;
  demoRanSinceRefresh_ = true;
  if (call != Call::poll) actions_.lookAtScreen(calls_.pacing().now(), true);
}

void InteractiveHost::attend(TimePoint now, TimePoint deadline, bool inputWaiting) {
  Pacing& pacing = calls_.pacing();
  actions_.lookAtScreen(now, false);
  if (pacing.inputDue(now, inputWaiting)) {
    takeInput(now);
    pacing.inputTaken(now);
  }
  if (pacing.frameDue(now, deadline)) {
    refreshScreen(now);
    pacing.frameShown(now);
  }
  inspect(now);
  // A replay watched slowly: the title follows its lines.
  if (calls_.run().replaying() && (calls_.paused() || calls_.speed() != Speed::full())) {
    auto progress = calls_.run().replayProgress();
    int line = progress ? progress->line : 0;
    if (line != titledReplayLine_) {
      titledReplayLine_ = line;
      actions_.showTitle();
    }
  }
}

void InteractiveHost::changeShown(const Change&) {
  demoRanSinceRefresh_ = true;
  changeShownWhilePaused_ = calls_.paused();
  // One at a time, slowly or a step at a time: the title says which the picture shows.
  Speed speed = calls_.speed();
  if (calls_.paused() || (speed.kind == Speed::Kind::rate && speed.amount <= 10)) actions_.showTitle();
}

void InteractiveHost::inspect(TimePoint now) {
  if (!actions_.inspectorShown()) {
    inspected_.reset();
    return;
  }
  if (now < nextInspection_) return;
  nextInspection_ = now + std::chrono::microseconds(1'000'000 / std::max(devices_->framesPerSecond(), 1));
  Inspection seen = inspector_.look(machine_, calls_, devices_->pointerAt(machine_));
  if (inspected_ && *inspected_ == seen) return;
  devices_->showInspection(seen);
  inspected_ = std::move(seen);
}

void InteractiveHost::restAtPoll(TimePoint now) {
  Pacing& pacing = calls_.pacing();
  // At a frame rate below ten a second, frames alone would not see the changes often
  // enough to tell a working demo from a waiting one.
  if (!shownMatches()) {
    pacing.screenChanged(now);
    return;
  }
  stopIfNoKeyCanArrive();
  // The screen was just found unchanged: no frame to wake for.
  demoRanSinceRefresh_ = false;
  bool inputWaiting = sleepUntil(pacing.wakeAt(now, pacing.idleSleep(now, Pacing::idlePollSleep), framePending()));
  attend(pacing.now(), TimePoint::max(), inputWaiting);
}

bool InteractiveHost::restInWait(TimePoint now, bool) {
  Pacing& pacing = calls_.pacing();
  stopIfNoKeyCanArrive();
  return sleepUntil(pacing.wakeAt(now, pacing.idleSleep(now, Pacing::waitStep), framePending()));
}

InteractiveHost::TimePoint InteractiveHost::wakeInDelay(TimePoint now, TimePoint) {
  return calls_.pacing().wakeAt(now, Pacing::waitStep, framePending());
}

void InteractiveHost::restWhilePaused() {
  Pacing& pacing = calls_.pacing();
  TimePoint now = pacing.now();
  actions_.lookAtScreen(now, false);
  takeInput(now);
  // The picture stands still while paused, but for the changes that steps show.
  bool stepped = std::exchange(changeShownWhilePaused_, false);
  if (outputNeedsRedraw() || stepped) refreshScreen(now);
  inspect(now);
  if (calls_.paused()) sleepUntil(pacing.now() + pausedWake);
}

void InteractiveHost::takeInput(TimePoint now) {
  // Keys and sticks reach the machine at a call of the demo (LiveRun).
  std::vector<Hotkey> hotkeys;
  devices_->takeInput(calls_.run().keys(), now, hotkeys);
  keyTyped_ = keyTyped_ || calls_.run().keys().pending();
  for (Hotkey hotkey : hotkeys) actions_.act(hotkey);
  applySticks();
  if (devices_->closed()) calls_.stop(windowClosedStatus, "the window was closed");
}

void InteractiveHost::applySticks() {
  std::array<StickReading, 2> sticks = devices_->sticks(demoTurns_);
  calls_.run().stick(Stick::A, sticks[0]);
  calls_.run().stick(Stick::B, sticks[1]);
}

void InteractiveHost::refreshScreen(TimePoint now) {
  Pacing& pacing = calls_.pacing();
  TimePoint started = pacing.now();
  bool needsRedraw = outputNeedsRedraw();
  if (!demoRanSinceRefresh_ && !needsRedraw) return;
  demoRanSinceRefresh_ = false;
  bool changed = !shownMatches();
  if (changed) {
    capture(machine_, shown_.emplace());
    pacing.screenChanged(now);
  }
  if (!changed && !needsRedraw) return;
  if (PictureOutput* output = devices_->outputFor(machine_)) output->show(machine_);
  pacing.frameDrawn(pacing.now() - started);
}

bool InteractiveHost::outputNeedsRedraw() {
  PictureOutput* output = devices_->outputFor(machine_);
  return output != nullptr && output->needsRedraw();
}

bool InteractiveHost::sleepUntil(TimePoint wakeAt) {
  TimePoint now = calls_.pacing().now();
  if (wakeAt <= now) return false;
  timespec timeout = timespecOf(wakeAt - now);
  std::vector<int> descriptors;
  devices_->addWakeDescriptors(descriptors);
  std::array<pollfd, 4> waitOn{};
  nfds_t count = 0;
  for (int descriptor : descriptors) {
    if (count < waitOn.size()) waitOn[count++] = {descriptor, POLLIN, 0};
  }
  return ppoll(waitOn.data(), count, &timeout, nullptr) > 0;
}

bool InteractiveHost::sleepToDeadline(TimePoint deadline) {
  // Aimed early by the lateness that the last sleeps showed, then finished on the clock.
  Pacing& pacing = calls_.pacing();
  TimePoint aim = pacing.sleepAim(deadline, pacing.now());
  if (aim > pacing.now()) {
    if (sleepUntil(aim)) return true;
    pacing.sleptUntil(aim, pacing.now());
  }
  while (pacing.now() < deadline) {
  }
  return false;
}

void InteractiveHost::holdUntilTheUserCloses(int exitStatus) {
  OnScreenDisplay& osd = devices_->onScreenDisplay();
  osd.showLastingMessage(endedMessage(demoName_, exitStatus));
  KeyboardBuffer keys;
  while (!devices_->closed() && DeferredSignals::pending() == 0) {
    TimePoint now = calls_.pacing().now();
    std::vector<Hotkey> hotkeys;
    devices_->takeInput(keys, now, hotkeys);
    if (keys.pending() || std::find(hotkeys.begin(), hotkeys.end(), Hotkey::quit) != hotkeys.end()) break;
    if (std::find(hotkeys.begin(), hotkeys.end(), Hotkey::toggleFullscreen) != hotkeys.end()) {
      devices_->toggleFullscreen();
    }
    PictureOutput* output = devices_->outputFor(machine_);
    if (output != nullptr && output->needsRedraw()) output->show(machine_);
    sleepUntil(now + pausedWake);
  }
}

void InteractiveHost::stopIfNoKeyCanArrive() {
  if (devices_->keysCanArrive()) return;
  std::fprintf(stderr, "%s: waits for a key, but none can arrive (no window, no terminal, standard input ended)\n",
               demoName_.c_str());
  throw RunStopped{noKeysStatus};
}

}  // namespace pc
