/*
 * Runs a demo against the real clock, with the terminal, game controllers, a window once graphics
 * are asked for, and an optional recording. Polls, key waits and delays lead into service(), which
 * takes input when it is due and then shows a frame when one is due; between rounds the waits
 * sleep until the next wake time or until input arrives. A closed window, a wait that no key can
 * end, or a signal during a recording ends the run by throwing RunStopped out of these calls.
 * After the run, finish() closes the recording, the window and the terminal in that order.
 */
#include "host/InteractiveHost.hpp"

#include <poll.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "host/DeferredSignals.hpp"
#include "host/Screenshot.hpp"
#include "host/TerminalKeys.hpp"
#include "host/WindowKeys.hpp"
#include "machine/Machine.hpp"

namespace pc {

namespace {

using namespace std::chrono_literals;

constexpr RecordingSize hotkeyRecordingSize{640, 480};  // 4:3
constexpr auto recordingLookInterval = 1ms;  // while the demo polls

// Whether the environment names an X11 or Wayland display. A variable that is set but empty counts
// as absent.
bool displayAvailable() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

// Splits a duration, which must not be negative, into whole seconds and the nanoseconds left over,
// since ppoll wants the second part below one second: 1.5 s gives {1, 500000000}.
timespec timespecOf(std::chrono::nanoseconds duration) {
  auto seconds = std::chrono::duration_cast<std::chrono::seconds>(duration);
  return {time_t(seconds.count()), long((duration - seconds).count())};
}

}  // namespace

InteractiveHost::InteractiveHost(std::string demoName)
    : demoName_(std::move(demoName)), terminal_(machine().vga.textScreen) {
  // Ctrl+C must reach the terminal's handler rather than become a quit event; the
  // controllers must be read whichever window has the focus, or with none at all.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  // The window surface as a plain shared-memory image, not through a renderer (with no
  // graphics card, OpenGL would run on the CPU in dozens of threads); the user's
  // environment may say otherwise.
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  // Only the controllers start here; video waits for openGraphics. If SDL fails, the terminal
  // still serves and gamepads_ stays null, so sdlReady_ must be tested before gamepads_ is used.
  if (SDL_Init(SDL_INIT_GAMECONTROLLER) == 0) {
    sdlReady_ = true;
    gamepads_ = std::make_unique<Gamepads>();
    applySticks();
  }
  // The text screen as it stands before the demo runs; refreshScreen compares with it to tell
  // whether the demo has written any text.
  startPicture_ = textPictureOf(machine());
  pacing_.start(pacing_.now());
}

// The window and the controllers depend on SDL, so both go before SDL_Quit.
InteractiveHost::~InteractiveHost() {
  window_.reset();
  gamepads_.reset();
  if (sdlReady_) SDL_Quit();
}

// Returns at once unless the pacing wants the clock read at this poll. When the pacing finds the
// demo idle and no key is queued, the call sleeps, so that a loop of polls does not keep a
// processor busy; the second service() then takes whatever ended the sleep.
void InteractiveHost::pollInput() {
  if (!pacing_.pollReadsClock()) return;
  Pacing::TimePoint now = pacing_.readClockAtPoll();
  demoRanSinceRefresh_ = true;
  service(now, Pacing::TimePoint::max());
  if (pacing_.idle(now) && !machine().keyboard.pending()) {
    stopIfNoKeyCanArrive();
    bool inputWaiting = sleepUntil(nextWake(now, Pacing::idlePollSleep));
    service(pacing_.now(), Pacing::TimePoint::max(), inputWaiting);
  }
}

// Comes back only with a key queued, or leaves by RunStopped. The queue is checked after service()
// and before the sleep, so a key taken in this round ends the wait without another sleep.
void InteractiveHost::waitForInput() {
  lookAtScreen(pacing_.now(), true);
  demoRanSinceRefresh_ = true;
  bool inputWaiting = false;
  for (;;) {
    Pacing::TimePoint now = pacing_.now();
    service(now, Pacing::TimePoint::max(), inputWaiting);
    if (machine().keyboard.pending()) return;
    stopIfNoKeyCanArrive();
    inputWaiting = sleepUntil(nextWake(now, Pacing::waitStep));
  }
}

// The deadline is set before the first round, so time spent on input and drawing counts towards
// the delay instead of lengthening it. Even a delay of 0 gets one round of service().
void InteractiveHost::delay(uint16_t milliseconds) {
  lookAtScreen(pacing_.now(), true);
  Pacing::TimePoint deadline = pacing_.now() + std::chrono::milliseconds(milliseconds);
  demoRanSinceRefresh_ = true;
  bool inputWaiting = false;
  for (;;) {
    Pacing::TimePoint now = pacing_.now();
    service(now, deadline, inputWaiting);
    if (now >= deadline) return;
    Pacing::TimePoint wakeAt = nextWake(now, Pacing::waitStep);
    // A wake time at or past the deadline means that nothing else is due before it, so the last
    // stretch gets the more exact sleep.
    inputWaiting = wakeAt >= deadline ? sleepToDeadline(deadline) : sleepUntil(wakeAt);
  }
}

// Opens the window on the first request; later ones find it open. On false, callInterrupt clears
// the machine's hasMode13h before it passes the mode request on.
bool InteractiveHost::openGraphics() {
  if (window_ != nullptr) return true;
  if (!sdlReady_ || !displayAvailable()) return false;
  // Left to itself, SDL falls back to its offscreen driver when no display answers,
  // and the demo would draw into a window that nobody sees. Only the drivers that show
  // a window are tried, unless the user names one.
  if (SDL_GetHint(SDL_HINT_VIDEODRIVER) == nullptr) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "%s: no window: %s\n", demoName_.c_str(), SDL_GetError());
    return false;
  }
  std::string error;
  window_ = Window::open(demoName_, error);
  if (window_ == nullptr) {
    std::fprintf(stderr, "%s: no window: %s\n", demoName_.c_str(), error.c_str());
    // Video was started just above, so it is closed again; a later request can then start from the
    // same state.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  pacing_.setFrameRate(window_->refreshRate(), pacing_.now());
  // A recording may have begun before there was a window to show it in the title.
  if (recording_ != nullptr) window_->setTitle(windowTitle());
  return true;
}

void InteractiveHost::finish() {
  finishRecording();
  window_.reset();
  if (sdlReady_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  std::fflush(stdout);
  terminal_.end();
  endByPendingSignal();
}

// A window or a live terminal can still bring a key. With neither, the wait would never end, so
// the exception unwinds through the demo's own calls.
void InteractiveHost::stopIfNoKeyCanArrive() {
  if (window_ != nullptr || terminal_.keysCanArrive()) return;
  std::fprintf(stderr, "%s: waits for a key, but none can arrive (no window, no terminal, standard input ended)\n",
               demoName_.c_str());
  throw RunStopped{noKeysStatus};
}

// One round of upkeep. Input comes before the frame, and the recording looks at the screen before
// either. presentDeadline is the end of the current delay, or the maximum when there is none;
// inputWaiting says that the last sleep was ended by something to read.
void InteractiveHost::service(Pacing::TimePoint now, Pacing::TimePoint presentDeadline, bool inputWaiting) {
  lookAtScreen(now, false);
  if (pacing_.inputDue(now, inputWaiting)) {
    takeInput(now);
    pacing_.inputTaken(now);
  }
  if (pacing_.frameDue(now, presentDeadline)) {
    refreshScreen(now);
    pacing_.frameShown(now);
  }
}

void InteractiveHost::takeInput(Pacing::TimePoint now) {
  terminal_.readKeys(machine().keyboard, now);
  // Each toggle is carried out in turn, so two since the last round start a recording and finish
  // it, or the reverse.
  for (int toggles = terminal_.takeRecordingToggles(); toggles > 0; --toggles) toggleRecording();
  if (!sdlReady_) return;
  SDL_PumpEvents();
  SDL_Event event;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) handleEvent(event);
  applySticks();
  // Tested only once the queue is empty, so events queued behind the close request are still
  // handled.
  if (windowClosed_) throw RunStopped{windowClosedStatus};
}

// Stick A follows controller 0, or the window's mouse stick when that controller is not attached;
// stick B has controller 1 alone.
void InteractiveHost::applySticks() {
  StickReading a = gamepads_->reading(0);
  if (!a.attached && window_ != nullptr) a = window_->mouseStick();
  applyStickReading(machine().gamePort, Stick::A, a);
  applyStickReading(machine().gamePort, Stick::B, gamepads_->reading(1));
}

void InteractiveHost::handleEvent(const SDL_Event& event) {
  KeyboardBuffer& keyboard = machine().keyboard;
  switch (event.type) {
    case SDL_QUIT:
      windowClosed_ = true;
      break;
    case SDL_KEYDOWN: {
      if (window_ == nullptr) break;
      switch (hotkeyOf(event.key.keysym)) {
        case Hotkey::toggleFullscreen: window_->toggleFullscreen(); break;
        // A held key sends repeated key-down events. Only the first counts for these two hotkeys,
        // or holding one would save file after file or switch the recording on and off.
        case Hotkey::screenshot:
          if (event.key.repeat == 0) saveScreenshot();
          break;
        case Hotkey::record:
          if (event.key.repeat == 0) toggleRecording();
          break;
        case Hotkey::none:
          if (auto key = keystrokeOfKey(event.key.keysym)) keyboard.push(key->character, key->scanCode);
          break;
      }
      break;
    }
    case SDL_TEXTINPUT: {
      // One event can carry several characters, so every keystroke found in its text is queued, in
      // order.
      std::string text = event.text.text;
      for (const Keystroke& key : takeTerminalKeys(text, true)) keyboard.push(key.character, key.scanCode);
      break;
    }
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) windowClosed_ = true;
      if (window_ != nullptr) window_->handle(event);
      break;
    default:
      gamepads_->handle(event);
      if (window_ != nullptr) window_->handle(event);
      break;
  }
}

// Skips work in two steps. If the demo has not run since the last refresh, its screen cannot have
// changed, and only a redraw wanted by the output matters; otherwise the machine is compared with
// the state last shown. In a long delay, the first due frame makes that comparison and the later
// ones return at once.
void InteractiveHost::refreshScreen(Pacing::TimePoint now) {
  Pacing::TimePoint started = pacing_.now();
  bool needsRedraw = outputNeedsRedraw();
  if (!demoRanSinceRefresh_ && !needsRedraw) return;
  demoRanSinceRefresh_ = false;
  const Machine& m = machine();
  bool changed = !shownState_.matches(m);
  if (changed) {
    shownState_.take(m);
    pacing_.screenChanged(now);
  }
  if (!changed && !needsRedraw) return;
  // An open window takes the picture alone; the terminal mirrors the text screen only while there
  // is none.
  if (window_ != nullptr) {
    renderScreen(m, image_);
    window_->show(image_);
  } else if (terminal_.canMirror()) {
    TextPicture picture = textPictureOf(m);
    // The mirror starts once the demo has put something on the text screen, so a
    // graphics demo that never does leaves the terminal's screen alone.
    if (terminal_.mirroring() || picture != startPicture_) terminal_.show(picture);
  }
  pacing_.frameDrawn(pacing_.now() - started);
}

bool InteractiveHost::outputNeedsRedraw() const {
  return window_ != nullptr ? window_->needsRedraw() : terminal_.needsRedraw();
}

bool InteractiveHost::framePending() const { return demoRanSinceRefresh_ || outputNeedsRedraw(); }

// True means that a descriptor has something to read. False covers the rest: the time was reached
// or already past, or a signal interrupted ppoll, which then returns -1. Callers therefore read
// the clock again instead of assuming that wakeAt has come.
bool InteractiveHost::sleepUntil(Pacing::TimePoint wakeAt) {
  Pacing::TimePoint now = pacing_.now();
  if (wakeAt <= now) return false;
  timespec timeout = timespecOf(wakeAt - now);
  std::array<pollfd, 3> waitOn{};
  nfds_t count = 0;
  std::array<int, 2> typed = terminal_.inputDescriptors();
  // A descriptor of -1 is left out. If none remains, count is 0 and ppoll is a plain timed sleep.
  for (int descriptor : {typed[0], typed[1], window_ != nullptr ? window_->eventDescriptor() : -1}) {
    if (descriptor >= 0) waitOn[count++] = {descriptor, POLLIN, 0};
  }
  return ppoll(waitOn.data(), count, &timeout, nullptr) > 0;
}

// True when input cut the sleep short; delay() then runs another round and comes back here if time
// is left.
bool InteractiveHost::sleepToDeadline(Pacing::TimePoint deadline) {
  // Aimed early by the lateness that the last sleeps showed, then finished on the clock.
  Pacing::TimePoint aim = pacing_.sleepAim(deadline, pacing_.now());
  if (aim > pacing_.now()) {
    if (sleepUntil(aim)) return true;
    // Only an undisturbed sleep is reported, since one that input ended says nothing about how
    // late the system wakes.
    pacing_.sleptUntil(aim, pacing_.now());
  }
  while (pacing_.now() < deadline) {
  }
  return false;
}

void InteractiveHost::saveScreenshot() {
  ScreenImage image;
  renderScreen(machine(), image);
  std::string error;
  // The pc:: is needed: inside the class the plain name finds this member, not the free function.
  if (auto path = pc::saveScreenshot(image, demoName_, ".", error)) {
    std::fprintf(stderr, "%s: screenshot saved as %s\n", demoName_.c_str(), path->filename().c_str());
  } else {
    std::fprintf(stderr, "%s: no screenshot: %s\n", demoName_.c_str(), error.c_str());
  }
}

// A start fails either for want of a free name or in Recording::start. Both leave recording_ null
// with the reason in error, so past that check name surely holds a value.
void InteractiveHost::toggleRecording() {
  if (recording_ != nullptr) {
    finishRecording();
    return;
  }
  std::string error;
  std::optional<std::string> name = freeNumberedName(".", demoName_, ".gif");
  if (name) {
    Recording::Options options{".", *name, hotkeyRecordingSize, EncoderThread::WhenFull::refuse, false};
    // Times handed to the recording are counted in microseconds from this moment.
    recordingStart_ = pacing_.now();
    nextRecordingLook_ = recordingStart_ + recordingLookInterval;
    recording_ = Recording::start(machine(), 0, options, error);
  } else {
    error = "no free recording name is left";
  }
  if (recording_ == nullptr) {
    std::fprintf(stderr, "%s: no recording: %s\n", demoName_.c_str(), error.c_str());
    return;
  }
  std::fprintf(stderr, "%s: recording %s (Ctrl+Alt+F5 stops it)\n", demoName_.c_str(), name->c_str());
  if (window_ != nullptr) window_->setTitle(windowTitle());
}

// Does nothing without a recording, so finish() can call it in any case.
void InteractiveHost::finishRecording() {
  if (recording_ == nullptr) return;
  auto lengthUs = std::chrono::duration_cast<std::chrono::microseconds>(pacing_.now() - recordingStart_);
  std::string error;
  if (recording_->finish(uint64_t(lengthUs.count()), error)) {
    std::fprintf(stderr, "%s: recording saved as %s\n", demoName_.c_str(), recording_->path().filename().c_str());
  } else {
    std::fprintf(stderr, "%s: no recording: %s\n", demoName_.c_str(), error.c_str());
  }
  // Reset before the title is set, because windowTitle() names the recording for as long as
  // recording_ is not null.
  recording_.reset();
  if (window_ != nullptr) window_->setTitle(windowTitle());
}

// Shows the recording the current screen, at most once an interval while the demo polls. Key waits
// and delays pass always, so the picture that the demo leaves standing is not missed.
void InteractiveHost::lookAtScreen(Pacing::TimePoint now, bool always) {
  if (recording_ == nullptr || (!always && now < nextRecordingLook_)) return;
  auto sinceStart = std::chrono::duration_cast<std::chrono::microseconds>(now - recordingStart_);
  // A now older than the start would turn into a huge unsigned time, so it counts as 0.
  recording_->observe(machine(), uint64_t(std::max<int64_t>(sinceStart.count(), 0)));
  nextRecordingLook_ = now + recordingLookInterval;
  // The shell's convention for a run ended by a signal: SIGINT, number 2, gives status 130.
  if (int signalNumber = DeferredSignals::pending()) throw RunStopped{128 + signalNumber};
}

std::string InteractiveHost::windowTitle() const {
  if (recording_ == nullptr) return demoName_;
  return demoName_ + " - recording " + recording_->path().filename().string();
}

}  // namespace pc
