#include "hosts/browser/BrowserHost.hpp"

#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "hosts/browser/BrowserInput.hpp"
#include "hosts/browser/BrowserPage.hpp"
#include "hosts/common/PictureLayout.hpp"
#include "hosts/common/StateHash.hpp"
#include "machine/KeyNames.hpp"
#include "machine/Machine.hpp"

namespace pc {

namespace {

using namespace std::chrono_literals;

constexpr auto yieldInterval = 4ms;  // the longest the demo keeps the browser waiting
constexpr auto mostBehind = 100ms;   // of a delay's deadline before it starts again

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

void tell(const std::string& message) { std::fprintf(stderr, "%s\n", message.c_str()); }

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
    : machine_(machine), demoName_(std::move(demoName)), run_(machine, std::move(command)) {
  activeHost = this;
  pointer_.attached = true;
  Clock::time_point now = pacing_.now();
  pacing_.start(now);
  nextYieldAt_ = now + yieldInterval;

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
    if (run_.loadReplayText(*text, name, error)) {
      tell(replayStartsMessage(name));
      browser::reportReplaying(true);
    } else {
      // The demo runs as if it had been opened without the run.
      tell(cannotReplayMessage(error));
    }
  }
  run_.start();
  followReplay();
}

void BrowserHost::countLentPolls() {
  // The polls lent to keyPending since the last call (see Host.hpp).
  uint64_t lent = uint64_t(lentPolls_ - pollsWithoutHost);
  polls_ += double(lent);
  run_.countLentPolls(lent);
  lentPolls_ = pollsWithoutHost = 0;
}

void BrowserHost::beginCall() {
  countLentPolls();
  run_.beginCall();
  followReplay();
}

void BrowserHost::followReplay() {
  if (auto mismatch = run_.takeMismatch()) tell(*mismatch);
  if (run_.takeReplayEnded()) {
    tell(replayEndedMessage);
    browser::reportReplaying(false);
  }
}

void BrowserHost::lendPolls() {
  // Only while no key waits: a lent poll finds none (Keyboard.hpp); and none past the
  // replay's next command, which must meet the call at its time.
  uint64_t stride = machine_.keyboard.pending() || run_.inputStaged() ? 0 : uint64_t(pacing_.pollStride() - 1);
  lentPolls_ = pollsWithoutHost = int32_t(std::min(stride, run_.pollsBeforeNextCommand()));
}

void BrowserHost::demoHasWork() {
  // A demo that has just been handed input has work to do, though its screen has not
  // changed yet (ball reads the key that starts it, then polls once more before it
  // draws): it is not taken for waiting until its screen has stayed the same again.
  pacing_.screenChanged(pacing_.now());
}

void BrowserHost::pollInput() {
  holdWhilePaused();
  beginCall();
  polls_ += 1;
  Clock::time_point now = pacing_.readClockAtPoll();
  demoRanSinceFrame_ = true;
  yieldIfDue(now);
  // A replay's clock is the demo's polls: slept through, a stretch that the live run
  // spun through would take hours. While it replays, the demo spins.
  if (pacing_.idle(now) && !machine_.keyboard.pending() && !run_.inputStaged() && !run_.replaying()) {
    // A screen that changed since the last frame is work, not waiting.
    if (!shown_ || !showsWithCursor(machine_, *shown_)) {
      pacing_.screenChanged(now);
      yieldNow();
    } else {
      demoRanSinceFrame_ = false;
      sleepUntilInput();
    }
  }
  if (run_.endCall()) demoHasWork();
  followReplay();
  run_.afterPoll();
  lendPolls();
}

void BrowserHost::waitForInput() {
  holdWhilePaused();
  // The wait follows readKey's poll, which was the call (as in the headless host).
  countLentPolls();
  demoRanSinceFrame_ = true;
  uint64_t waitStartUs = run_.nowUs();
  Clock::time_point waitStart = pacing_.now();
  Pacing::Duration pausedBefore = pausedTotal_;
  for (;;) {
    auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(pacing_.now() - waitStart -
                                                                         (pausedTotal_ - pausedBefore));
    if (run_.duringWait(waitStartUs, uint64_t(std::max<int64_t>(elapsed.count(), 0)))) demoHasWork();
    followReplay();
    if (machine_.keyboard.pending()) break;
    if (run_.replaying()) {
      // The replay's next command is due by the time waited: a wait's step at most.
      requestFrame();
      browser::sleep(millisecondsOf(Pacing::waitStep));
      takeInput();
    } else if (!run_.inputStaged()) {
      sleepUntilInput();
    }
    holdWhilePaused();
  }
  nextYieldAt_ = pacing_.now() + yieldInterval;
  lendPolls();
}

void BrowserHost::delay(uint16_t milliseconds) {
  holdWhilePaused();
  beginCall();
  run_.endCall();
  // The delay's time is the demo's from now: what arrives during it reaches the demo at
  // the next call, at the end of it.
  run_.afterDelay(milliseconds);
  demoRanSinceFrame_ = true;
  Clock::time_point now = pacing_.now();
  if (deadline_ < now - mostBehind) deadline_ = now;
  deadline_ += std::chrono::milliseconds(milliseconds);
  while (now < deadline_) {
    requestFrame();
    double leftMs = millisecondsOf(deadline_ - now);
    // A timer wakes at the whole millisecond or later; the rest of one is waited out
    // in turns given to the browser.
    if (leftMs >= 1) {
      browser::sleep(std::ceil(leftMs));
    } else {
      browser::yieldToBrowser();
    }
    takeInput();
    holdWhilePaused();
    now = pacing_.now();
    nextYieldAt_ = now + yieldInterval;
  }
  yieldIfDue(now);
  delays_ += 1;
  lendPolls();
}

int BrowserHost::finish(int exitStatus) {
  countLentPolls();
  endedRun = EndedRun{run_.log(), {run_.nowUs(), stateHash(machine_), exitStatus, false, ""}};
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
  if (paused_) return;
  Keystroke enter = *keystrokeByName("enter");
  run_.keys().push(enter.character, enter.scanCode);
  browser::wakeSleep();
}

void BrowserHost::holdButton(int button, bool held) {
  if (button < 0 || button > 1) return;
  pageButtons_[button] = held;
  applySticks();
  browser::wakeSleep();
}

void BrowserHost::setPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  browser::reportPaused(paused);
  browser::wakeSleep();
}

void BrowserHost::yieldIfDue(Clock::time_point now) {
  if (now < nextYieldAt_) return;
  yieldNow();
}

void BrowserHost::yieldNow() {
  requestFrame();
  if (framePending_ && pacing_.now() - frameRequestedAt_ > pacing_.frameInterval() * 3 / 4) {
    browser::awaitAnimationFrame();
  } else {
    browser::yieldToBrowser();
  }
  takeInput();
  nextYieldAt_ = pacing_.now() + yieldInterval;
}

void BrowserHost::sleepUntilInput() {
  // What the demo drew before it began to wait is shown first: until that frame, the
  // sleep lasts a frame at most.
  requestFrame();
  if (padsConnected_ || framePending_) {
    browser::sleep(millisecondsOf(pacing_.frameInterval()));
  } else {
    browser::restGamepads();
    browser::sleep(browser::untilWoken);
  }
  takeInput();
  nextYieldAt_ = pacing_.now() + yieldInterval;
}

void BrowserHost::holdWhilePaused() {
  if (!paused_) return;
  Clock::time_point pausedAt = pacing_.now();
  while (paused_) {
    browser::restGamepads();
    browser::sleep(browser::untilWoken);
    takeInput();
  }
  Clock::time_point now = pacing_.now();
  deadline_ += now - pausedAt;
  pausedTotal_ += now - pausedAt;
  nextYieldAt_ = now + yieldInterval;
}

void BrowserHost::requestFrame() {
  if (!demoRanSinceFrame_ || framePending_) return;
  framePending_ = true;
  frameRequestedAt_ = pacing_.now();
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
  run_.stick(Stick::A, a);
  run_.stick(Stick::B, pads[1]);
}

void BrowserHost::refreshScreen() {
  if (!demoRanSinceFrame_) return;
  demoRanSinceFrame_ = false;
  const Machine& m = machine_;
  if (shown_ && showsWithCursor(m, *shown_)) return;
  capture(m, shown_.emplace());
  pacing_.screenChanged(pacing_.now());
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

std::string BrowserHost::runScript(const std::string& fileName) const {
  return run_.log().script({run_.nowUs(), stateHash(machine_), std::nullopt, false, ""}, fileName);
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

void BrowserHost::publishCounts() { browser::publishCounts(polls_, delays_); }

int BrowserHost::onKeyDown(int, const EmscriptenKeyboardEvent* event, void* userData) {
  auto* host = static_cast<BrowserHost*>(userData);
  BrowserKeyEvent key{event->key,          event->code,           bool(event->ctrlKey),
                      bool(event->altKey), bool(event->shiftKey), bool(event->metaKey)};
  switch (browserHotkeyOf(key)) {
    case BrowserHotkey::toggleFullscreen: browser::toggleFullscreen(); return true;
    case BrowserHotkey::screenshot:
      if (!event->repeat) host->saveScreenshot();
      return true;
    case BrowserHotkey::pause:
      if (!event->repeat) host->setPaused(!host->paused_);
      return true;
    case BrowserHotkey::none: break;
  }
  auto keystroke = keystrokeOfBrowserKey(key);
  if (!keystroke || host->paused_) return false;
  host->run_.keys().push(keystroke->character, keystroke->scanCode);
  browser::wakeSleep();
  return !browserKeepsKey(key);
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
