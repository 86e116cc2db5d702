#include "hosts/browser/BrowserHost.hpp"

#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "hosts/browser/BrowserInput.hpp"
#include "hosts/browser/BrowserInspector.hpp"
#include "hosts/browser/BrowserPage.hpp"
#include "hosts/common/PictureLayout.hpp"
#include "hosts/common/StateHash.hpp"
#include "machine/KeyNames.hpp"
#include "machine/Machine.hpp"

namespace pc {

namespace {

using namespace std::chrono_literals;

constexpr auto yieldInterval = 4ms;  // the longest the demo keeps the browser waiting

double millisecondsOf(Pacing::Duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

// The one host that the page's callbacks reach; none once the run has ended.
BrowserHost* activeHost = nullptr;

// 0xFFRRGGBB as the canvas takes it: R, G, B, A in memory order.
constexpr uint32_t rgbaOf(Rgb32 pixel) { return (pixel & 0xFF00FF00u) | (pixel >> 16 & 0xFFu) | (pixel & 0xFFu) << 16; }

void toRgba(const ScreenImage& image, std::vector<uint32_t>& rgba) {
  rgba.resize(image.pixels.size());
  for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = rgbaOf(image.pixels[i]);
}

StickReading padReading(const EmscriptenGamepadEvent& pad) {
  StickReading reading;
  reading.attached = true;
  if (pad.numAxes >= 2) {
    reading.x = positionOfPadAxis(pad.axis[0]);
    reading.y = positionOfPadAxis(pad.axis[1]);
  }
  reading.button1 = pad.numButtons >= 1 && pad.digitalButton[0];
  reading.button2 = pad.numButtons >= 2 && pad.digitalButton[1];
  return reading;
}

// Screenshots and saved runs, numbered together from 1 in the page.
int screenshotCount = 0;

// The whole run once the demo has ended (the host is gone then): its log and its end.
struct EndedRun {
  RunLog log;
  RunLog::Ending ending;
};
std::optional<EndedRun> endedRun;

}  // namespace

void saveBrowserScreenshot(const Machine& machine, const std::string& demoName) {
  ScreenImage image;
  renderScreen(machine, image);
  ScreenImage shaped = aspectCorrectImage(image);
  for (Rgb32& pixel : shaped.pixels) pixel = rgbaOf(pixel);
  std::string fileName = demoName + "-" + std::to_string(++screenshotCount) + ".png";
  browser::offerPicture(shaped.pixels.data(), shaped.width, shaped.height, fileName.c_str());
}

BrowserHost::BrowserHost(Machine& machine, std::string demoName, std::vector<std::string> command)
    : machine_(machine), demoName_(std::move(demoName)), calls_(machine, *this, lentPolls, std::move(command)) {
  activeHost = this;
  pointer_.attached = true;
  nextYieldAt_ = calls_.pacing().now() + yieldInterval;

  const char* canvas = browser::canvasSelector;
  emscripten_set_keydown_callback(canvas, this, true, onKeyDown);
  emscripten_set_mousemove_callback(canvas, this, true, onMouse);
  emscripten_set_mousedown_callback(canvas, this, true, onMouse);
  // A button let go beyond the canvas is let go too.
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, onMouse);
  emscripten_set_touchstart_callback(canvas, this, true, onTouch);
  emscripten_set_touchmove_callback(canvas, this, true, onTouch);
  emscripten_set_touchend_callback(canvas, this, true, onTouch);
  applySticks();
  requestFrame();
}

BrowserHost::~BrowserHost() {
  if (activeHost == this) {
    activeHost = nullptr;
    emscripten_html5_remove_all_event_listeners();
  }
}

BrowserHost* BrowserHost::active() { return activeHost; }

void BrowserHost::start() {
  std::string name;
  if (auto text = browser::takeReplay(name)) {
    std::string error;
    if (calls_.run().loadReplayText(*text, name, error)) {
      tell(replayStartsMessage(name));
      browser::reportReplaying(true);
    } else {
      // The demo runs as if it had been opened without the run.
      tell(cannotReplayMessage(error));
    }
  }
  startAtSpeedOfPage();
  calls_.start();
}

void BrowserHost::tell(const std::string& message) {
  // Named as the native hosts name them, for the page's status and its list.
  std::fprintf(stderr, "%s: %s\n", demoName_.c_str(), message.c_str());
}

void BrowserHost::stopRun(int exitStatus) {
  finish(exitStatus);
  for (;;) browser::sleep(browser::untilWoken);
}

void BrowserHost::runChanged() {
  browser::reportPaused(calls_.paused());
  browser::reportReplaying(calls_.run().replaying());
  reportSpeed();
}

void BrowserHost::callBegins(Call call) {
  demoRanSinceFrame_ = true;
  call_ = call;
  callBegun_ = true;
}

void BrowserHost::attend(TimePoint now, TimePoint, bool) {
  recordAtCall();
  yieldIfDue(now);
}

void BrowserHost::recordAtCall() {
  bool begins = std::exchange(callBegun_, false) && call_ != Call::poll;
  uint64_t nowUs = calls_.run().nowUs();
  // As a scripted run records: the look first, then the recording's start or stop.
  if (recording_) recording_->lookAtCall(machine_, nowUs, begins);
  if (!std::exchange(recordingToggled_, false)) return;
  if (recording_) {
    calls_.run().log().stopRecording(nowUs);
    finishRecording();
    return;
  }
  std::string stem = demoName_ + "-" + std::to_string(screenshotCount + 1);
  recording_ = BrowserRecording::start(machine_, nowUs, stem + ".gif");
  if (!recording_) {
    tell("no recording: the page's GIF encoder (gif-encoder.wasm) is not loaded");
    return;
  }
  ++screenshotCount;
  calls_.run().log().record(nowUs, stem, BrowserRecording::size.width, BrowserRecording::size.height);
  browser::reportRecording(recording_->fileName().c_str());
}

void BrowserHost::finishRecording() {
  bool encoded = recording_->finish(calls_.run().nowUs());
  std::string fileName = recording_->fileName();
  recording_.reset();
  browser::reportRecording(nullptr);
  if (!encoded) tell("no recording: " + fileName + " could not be encoded");
}

void BrowserHost::toggleRecording() {
  recordingToggled_ = true;
  browser::wakeSleep();
}

void BrowserHost::restAtPoll(TimePoint now) {
  // A screen that changed since the last frame is work, not waiting.
  if (!shown_ || !showsWithCursor(machine_, *shown_)) {
    calls_.pacing().screenChanged(now);
    yieldNow();
    return;
  }
  demoRanSinceFrame_ = false;
  sleepUntilInput();
}

bool BrowserHost::restInWait(TimePoint, bool replaying) {
  if (!replaying) {
    sleepUntilInput();
    return false;
  }
  // The replay's next command is due by the time waited: a wait's step at most.
  requestFrame();
  browser::sleep(millisecondsOf(Pacing::waitStep));
  takeInput();
  nextYieldAt_ = calls_.pacing().now() + yieldInterval;
  return false;
}

bool BrowserHost::sleepUntil(TimePoint wakeAt) { return sleepToDeadline(wakeAt); }

bool BrowserHost::sleepToDeadline(TimePoint deadline) {
  requestFrame();
  double leftMs = millisecondsOf(deadline - calls_.pacing().now());
  // A timer wakes at the whole millisecond or later; the rest of one is waited out in
  // turns given to the browser.
  if (leftMs >= 1) {
    browser::sleep(std::ceil(leftMs));
  } else {
    browser::yieldToBrowser();
  }
  takeInput();
  nextYieldAt_ = calls_.pacing().now() + yieldInterval;
  return false;
}

void BrowserHost::restWhilePaused() {
  // A change a step has shown is drawn in the next frame.
  requestFrame();
  browser::restGamepads();
  browser::sleep(browser::untilWoken);
  takeInput();
  nextYieldAt_ = calls_.pacing().now() + yieldInterval;
}

int BrowserHost::finish(int exitStatus) {
  exitStatus = calls_.finish(exitStatus);
  // As a scripted run ends a recording still open: at the end, after no further look.
  if (recording_) finishRecording();
  endedRun = EndedRun{calls_.run().log(), calls_.ending(exitStatus)};
  browser::reportReplaying(false);
  demoRanSinceFrame_ = true;
  refreshScreen();
  publishCounts();
  activeHost = nullptr;
  emscripten_html5_remove_all_event_listeners();
  browser::reportEnd(exitStatus);
  return exitStatus;
}

void BrowserHost::typeKeyOfButton() {
  if (calls_.paused()) return;
  Keystroke enter = *keystrokeByName("enter");
  calls_.run().keys().push(enter.character, enter.scanCode);
  browser::wakeSleep();
}

void BrowserHost::holdButton(int button, bool held) {
  if (button < 0 || button > 1) return;
  pageButtons_[button] = held;
  applySticks();
  browser::wakeSleep();
}

void BrowserHost::setPaused(bool paused) {
  if (calls_.setPaused(paused)) browser::wakeSleep();
}

void BrowserHost::yieldIfDue(Clock::time_point now) {
  if (now < nextYieldAt_) return;
  yieldNow();
}

void BrowserHost::yieldNow() {
  requestFrame();
  if (framePending_ && calls_.pacing().now() - frameRequestedAt_ > calls_.pacing().frameInterval() * 3 / 4) {
    browser::awaitAnimationFrame();
  } else {
    browser::yieldToBrowser();
  }
  takeInput();
  nextYieldAt_ = calls_.pacing().now() + yieldInterval;
}

void BrowserHost::sleepUntilInput() {
  // What the demo drew before it began to wait is shown first: until that frame, the
  // sleep lasts a frame at most.
  requestFrame();
  if (padsConnected_ || framePending_) {
    browser::sleep(millisecondsOf(calls_.pacing().frameInterval()));
  } else {
    browser::restGamepads();
    browser::sleep(browser::untilWoken);
  }
  takeInput();
  nextYieldAt_ = calls_.pacing().now() + yieldInterval;
}

void BrowserHost::requestFrame() {
  if (!demoRanSinceFrame_ || framePending_) return;
  framePending_ = true;
  frameRequestedAt_ = calls_.pacing().now();
  emscripten_request_animation_frame(onAnimationFrame, this);
}

void BrowserHost::takeInput() {
  applySticks();
  publishCounts();
}

void BrowserHost::applySticks() {
  StickReading pads[2];
  int found = 0;
  if (emscripten_sample_gamepad_data() == EMSCRIPTEN_RESULT_SUCCESS) {
    int count = emscripten_get_num_gamepads();
    for (int i = 0; i < count && found < 2; ++i) {
      EmscriptenGamepadEvent pad;
      if (emscripten_get_gamepad_status(i, &pad) == EMSCRIPTEN_RESULT_SUCCESS && pad.connected) {
        pads[found++] = padReading(pad);
      }
    }
  }
  padsConnected_ = found > 0;
  StickReading a = pads[0];
  if (!a.attached) {
    a = pointer_;
    a.button1 = pointerButtons_[0] || pageButtons_[0];
    a.button2 = pointerButtons_[1] || pageButtons_[1];
  }
  calls_.run().stick(Stick::A, a);
  calls_.run().stick(Stick::B, pads[1]);
}

void BrowserHost::refreshScreen() {
  if (!demoRanSinceFrame_) return;
  demoRanSinceFrame_ = false;
  const Machine& m = machine_;
  if (shown_ && showsWithCursor(m, *shown_)) return;
  capture(m, shown_.emplace());
  calls_.pacing().screenChanged(calls_.pacing().now());
  renderScreen(m, image_);
  toRgba(image_, rgba_);
  browser::showPicture(rgba_.data(), image_.width, image_.height);
}

void BrowserHost::pointAt(double targetX, double targetY) {
  double width = 0;
  double height = 0;
  if (emscripten_get_element_css_size(browser::canvasSelector, &width, &height) != EMSCRIPTEN_RESULT_SUCCESS) return;
  PicturePosition at = positionOnPicture({0, 0, int(std::lround(width)), int(std::lround(height))},
                                         int(std::lround(targetX)), int(std::lround(targetY)));
  pointer_.x = at.x;
  pointer_.y = at.y;
}

std::string BrowserHost::runScript(const std::string& fileName) {
  return calls_.run().log().script(calls_.ending(std::nullopt), fileName);
}

void offerBrowserRun(const std::string& demoName) {
  std::string fileName = demoName + "-" + std::to_string(++screenshotCount) + ".script";
  // After the end the whole run, as it was kept when the demo ended.
  std::string text = activeHost != nullptr ? activeHost->runScript(fileName)
                     : endedRun            ? endedRun->log.script(endedRun->ending, fileName)
                                           : std::string();
  if (text.empty()) return;
  browser::offerRun(text.c_str(), fileName.c_str());
}

void BrowserHost::publishCounts() { browser::publishCounts(double(calls_.run().polls()), double(calls_.delays())); }

int BrowserHost::onKeyDown(int, const EmscriptenKeyboardEvent* event, void* userData) {
  auto* host = static_cast<BrowserHost*>(userData);
  BrowserKeyEvent key{event->key,          event->code,           bool(event->ctrlKey),
                      bool(event->altKey), bool(event->shiftKey), bool(event->metaKey)};
  switch (browserHotkeyOf(key)) {
    case BrowserHotkey::toggleFullscreen: browser::toggleFullscreen(); return true;
    case BrowserHotkey::screenshot:
      if (!event->repeat) host->saveScreenshot();
      return true;
    case BrowserHotkey::record:
      if (!event->repeat) host->toggleRecording();
      return true;
    case BrowserHotkey::pause:
      if (!event->repeat) host->setPaused(!host->paused());
      return true;
    case BrowserHotkey::inspector:
      if (!event->repeat) browser::toggleInspector();
      return true;
    case BrowserHotkey::slower: host->goSlower(); return true;
    case BrowserHotkey::faster: host->goFaster(); return true;
    case BrowserHotkey::step: host->step(LiveCalls::Step::change); return true;
    case BrowserHotkey::stepToCall: host->step(LiveCalls::Step::call); return true;
    case BrowserHotkey::none: break;
  }
  auto keystroke = keystrokeOfBrowserKey(key);
  if (!keystroke || host->paused()) return false;
  host->calls_.run().keys().push(keystroke->character, keystroke->scanCode);
  browser::wakeSleep();
  // The key is the demo's alone.
  return true;
}

int BrowserHost::onMouse(int eventType, const EmscriptenMouseEvent* event, void* userData) {
  auto* host = static_cast<BrowserHost*>(userData);
  if (eventType == EMSCRIPTEN_EVENT_MOUSEMOVE || eventType == EMSCRIPTEN_EVENT_MOUSEDOWN) {
    host->pointAt(event->targetX, event->targetY);
  }
  int button = event->button == 0 ? 0 : event->button == 2 ? 1 : -1;
  if (button >= 0 && eventType != EMSCRIPTEN_EVENT_MOUSEMOVE) {
    host->pointerButtons_[button] = eventType == EMSCRIPTEN_EVENT_MOUSEDOWN;
  }
  host->applySticks();
  browser::wakeSleep();
  // The canvas still takes the focus on a click.
  return false;
}

int BrowserHost::onTouch(int eventType, const EmscriptenTouchEvent* event, void* userData) {
  auto* host = static_cast<BrowserHost*>(userData);
  if (eventType != EMSCRIPTEN_EVENT_TOUCHEND && event->numTouches > 0) {
    host->pointAt(event->touches[0].targetX, event->touches[0].targetY);
    host->applySticks();
    browser::wakeSleep();
  }
  // No scrolling, zooming or mouse events made up from the touch.
  return true;
}

int BrowserHost::onAnimationFrame(double, void* userData) {
  auto* host = static_cast<BrowserHost*>(userData);
  if (activeHost != host) return false;
  host->framePending_ = false;
  host->refreshScreen();
  return false;
}

}  // namespace pc
