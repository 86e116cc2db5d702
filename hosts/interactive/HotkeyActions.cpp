/*
 * Carries out the hotkeys on a live run and keeps what the user sees in step with it. act passes a
 * key to the run (calls_), to the devices or to a method here; outcomes are told through tell, or
 * through note where the on-screen display has a lasting form of the same news. showTitle builds
 * the title and the status lines afresh from the current state, so it has to run after a change
 * for them to follow. At most one recording runs at a time, and a non-null recording_ is what
 * marks it: lookAtScreen feeds it until finishRecording ends it.
 */
#include "hosts/interactive/HotkeyActions.hpp"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "hosts/common/Screenshot.hpp"
#include "machine/Machine.hpp"

namespace pc {

namespace {

using namespace std::chrono_literals;

constexpr auto recordingLookInterval = 1ms;  // while the demo polls
constexpr const char* pausedMessage = "paused (Pause or Ctrl+F2 goes on)";

std::string recordingMessage(const std::string& fileName) {
  return "recording " + fileName + " (Ctrl+Shift+F5 stops it)";
}

}  // namespace

HotkeyActions::HotkeyActions(Machine& machine, std::string demoName, LiveCalls& calls, LiveDevices& devices,
                             std::string replayName)
    : machine_(machine),
      demoName_(std::move(demoName)),
      calls_(calls),
      devices_(devices),
      replayName_(std::move(replayName)) {}

void HotkeyActions::act(Hotkey hotkey) {
  switch (hotkey) {
    case Hotkey::toggleFullscreen: devices_.toggleFullscreen(); break;
    case Hotkey::screenshot: saveScreenshot(); break;
    case Hotkey::record: toggleRecording(); break;
    case Hotkey::pause:
      calls_.setPaused(!calls_.paused());
      // The state is read back after the change, so the line tells what now holds.
      note(calls_.paused() ? pausedMessage : "running again");
      break;
    case Hotkey::help:
      helpShown_ = !helpShown_;
      // The summary is told only as the help comes on; the panel and the title follow both ways.
      if (helpShown_) note(devices_.showsWindow() ? hotkeySummary : terminalHotkeySummary);
      devices_.onScreenDisplay().showHelp(helpShown_);
      showTitle();
      break;
    case Hotkey::saveRun: saveRunSoFar(); break;
    case Hotkey::slower: changeSpeed(slowerThan(calls_.speed())); break;
    case Hotkey::faster: changeSpeed(fasterThan(calls_.speed(), calls_.run().replaying())); break;
    case Hotkey::stepChange: step(LiveCalls::Step::change); break;
    case Hotkey::stepToCall: step(LiveCalls::Step::call); break;
    case Hotkey::inspector: toggleInspector(); break;
    case Hotkey::quit: calls_.stop(quitStatus, "quit with Ctrl+F4"); break;
    case Hotkey::none: break;
  }
}

void HotkeyActions::tell(const std::string& message, OsdTone tone) {
  note(message);
  // The display gets the message without the demo's name, timed by the pacing clock.
  devices_.onScreenDisplay().showMessage(message, tone, calls_.pacing().now());
}

void HotkeyActions::note(const std::string& message) { devices_.tell(demoName_ + ": " + message); }

void HotkeyActions::showTitle() {
  devices_.setTitle(title());
  OnScreenDisplay& osd = devices_.onScreenDisplay();
  std::string replay;
  if (calls_.run().replaying()) replay = "replaying " + replayName_;
  // Once the replay has held its checks, that message replaces "replaying" in the one status they
  // share; the title can carry both.
  if (auto checks = calls_.replayHeld()) replay = replayHeldMessage(*checks);
  osd.setStatus(OsdStatus::replay, replay);
  osd.setStatus(OsdStatus::speed, calls_.speed() != Speed::full()
                                      ? "speed " + speedName(calls_.speed()) + " (Ctrl+F7 slower, Ctrl+F8 faster)"
                                      : "");
  osd.setStatus(OsdStatus::paused, calls_.paused() ? pausedMessage : "");
  std::string steps;
  // With 5 changes held and 2 of them shown this gives "change 2 of 5". When none is hidden the
  // text stays empty, and the key hint below is then left off too.
  if (const HeldChanges& held = calls_.held(); held.size() > 0 && held.hidden() > 0) {
    steps = "change " + std::to_string(held.shown()) + " of " + std::to_string(held.size());
  }
  if (!steps.empty() && calls_.paused()) steps += ": Ctrl+F9 steps, Ctrl+Shift+F9 to the next call";
  osd.setStatus(OsdStatus::steps, steps);
  osd.setStatus(OsdStatus::recording,
                recording_ != nullptr ? recordingMessage(recording_->path().filename().string()) : "");
}

// The parts are appended in a fixed order. For a demo named DEMO, paused at full speed with 2 of 5
// held changes shown and nothing else going on, the title is "DEMO - paused (Pause goes on) -
// change 2 of 5".
std::string HotkeyActions::title() const {
  std::string title = demoName_;
  if (calls_.run().replaying()) {
    title += " - replaying " + replayName_;
    // Watched slowly or a step at a time, the replay's progress too.
    auto progress = calls_.run().replayProgress();
    if (progress && (calls_.paused() || calls_.speed() != Speed::full())) {
      title += " (line " + std::to_string(progress->line) + " of " + std::to_string(progress->lines) + ")";
    }
  }
  if (auto checks = calls_.replayHeld()) title += " - " + replayHeldMessage(*checks);
  if (calls_.speed() != Speed::full()) title += " - speed " + speedName(calls_.speed());
  if (calls_.paused()) title += " - paused (Pause goes on)";
  if (const HeldChanges& held = calls_.held(); held.size() > 0 && held.hidden() > 0) {
    title += " - change " + std::to_string(held.shown()) + " of " + std::to_string(held.size());
  }
  if (recording_ != nullptr) title += " - recording " + recording_->path().filename().string();
  if (helpShown_) title += std::string(" - ") + hotkeySummary;
  return title;
}

std::string HotkeyActions::reservedName() const {
  // The stem leaves out the extension: while DEMO-3.gif is recorded this is DEMO-3, a name that a
  // screenshot or a saved run would share but for its ending.
  return recording_ != nullptr ? recording_->path().stem().string() : "";
}

void HotkeyActions::saveScreenshot() {
  ScreenImage image;
  renderScreen(machine_, image);
  std::string error;
  // The pc:: is needed: inside the class the plain name finds this member, not the free function.
  if (auto path = pc::saveScreenshot(image, demoName_, ".", error, reservedName())) {
    tell("screenshot saved as " + path->filename().string());
  } else {
    tell("no screenshot: " + error, OsdTone::error);
  }
}

void HotkeyActions::toggleRecording() {
  if (recording_ != nullptr) {
    // The screen as it stands when the key stops the recording is its last frame: the
    // demo may have drawn since the recorder last looked.
    lookAtScreen(calls_.pacing().now(), true);
    std::string outcome = finishRecording();
    // The tone is judged by the wording, so this prefix must match the failure text that
    // finishRecording builds.
    tell(outcome, outcome.starts_with("no recording") ? OsdTone::error : OsdTone::info);
    return;
  }
  std::string error;
  std::optional<std::string> name = freeNumberedName(".", demoName_, ".gif");
  if (name) {
    Recording::Options options;
    options.folder = ".";
    options.fileName = *name;
    options.size = userRecordingSize;
    options.numberedFor = demoName_;
    // Told from the encoder's thread, as one write, where lines are told when it starts.
    bool belowPicture = devices_.tellsBelowPicture();
    // The captures are copies, so the encoder's thread reads no member that the run may be
    // changing. The shift divides by 1048576: 209715200 bytes are told as 200 MB.
    options.onGrowth = [demo = demoName_, file = *name, belowPicture](uint64_t bytes) {
      std::string line =
          toldLine(demo + ": " + file + " has grown to " + std::to_string(bytes >> 20) + " MB (Ctrl+Shift+F5 stops it)",
                   belowPicture);
      std::fwrite(line.data(), 1, line.size(), stderr);
      std::fflush(stderr);
    };
    recordingStart_ = calls_.pacing().now();
    nextRecordingLook_ = recordingStart_ + recordingLookInterval;
    recording_ = Recording::start(machine_, 0, options, error);
  } else {
    error = "no free recording name is left";
  }
  // Both failures end here, no free name and a recorder that did not start, with the reason in
  // error.
  if (recording_ == nullptr) {
    tell("no recording: " + error, OsdTone::error);
    return;
  }
  // note is enough, as showTitle puts the same text up as a status.
  note(recordingMessage(*name));
  showTitle();
}

// Returns an empty string when nothing is recording, so callers need not check first. The length
// handed to the recorder is counted from recordingStart_, as the times of its frames are.
std::string HotkeyActions::finishRecording(bool showInWindow) {
  if (recording_ == nullptr) return "";
  auto lengthUs = std::chrono::duration_cast<std::chrono::microseconds>(calls_.pacing().now() - recordingStart_);
  std::string error;
  std::string outcome = recording_->finish(uint64_t(lengthUs.count()), error)
                            ? "recording saved as " + recording_->path().filename().string()
                            : "no recording: " + error;
  // Reset after the path has been read for the outcome, and before showTitle, which would
  // otherwise still report a recording.
  recording_.reset();
  if (showInWindow) showTitle();
  return outcome;
}

void HotkeyActions::lookAtScreen(TimePoint now, bool always) {
  if (recording_ == nullptr || (!always && now < nextRecordingLook_)) return;
  auto sinceStart = std::chrono::duration_cast<std::chrono::microseconds>(now - recordingStart_);
  // A time before the start is taken as 0; cast to unsigned, -5 would become an enormous time
  // stamp.
  recording_->observe(machine_, uint64_t(std::max<int64_t>(sinceStart.count(), 0)));
  // Counted from this look, not from when it was due: a look due at 10 ms but made at 14 ms puts
  // the next at 15 ms, with no burst to catch up.
  nextRecordingLook_ = now + recordingLookInterval;
  calls_.stopIfSignalled();
}

void HotkeyActions::changeSpeed(Speed speed) {
  // A change that setSpeed turns down is passed over in silence; otherwise the speed told is the
  // one read back.
  if (calls_.setSpeed(speed)) tell("speed " + speedName(calls_.speed()) + " (Ctrl+F7 slower, Ctrl+F8 faster)");
}

void HotkeyActions::step(LiveCalls::Step step) {
  if (!calls_.step(step)) tell("steps are made while paused: Pause first");
}

void HotkeyActions::toggleInspector() {
  bool on = !inspectorShown_;
  // A refusal matters only when showing: then the user is told and the state stays off. When
  // hiding, the result is ignored and the inspector is marked as hidden. Changes are counted only
  // while it is shown.
  if (!devices_.showInspector(on, demoName_ + " - inspector") && on) {
    tell("no inspector: neither a display nor a terminal line to show it on");
    return;
  }
  inspectorShown_ = on;
  calls_.countChanges(on);
}

void HotkeyActions::saveRunSoFar() {
  std::string error;
  if (auto path = calls_.run().log().saveNumbered(".", demoName_, calls_.ending(std::nullopt), error, reservedName())) {
    tell("run saved as " + path->filename().string());
  } else {
    tell("the run was not saved: " + error, OsdTone::error);
  }
}

}  // namespace pc
