#include "hosts/interactive/InteractiveHost.hpp"

#include <poll.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "hosts/common/DeferredSignals.hpp"
#include "hosts/common/Screenshot.hpp"
#include "hosts/window/DisplayWatch.hpp"
#include "machine/Machine.hpp"

namespace pc {

namespace {

using namespace std::chrono_literals;

constexpr RecordingSize hotkeyRecordingSize{640, 480};  // 4:3
constexpr auto recordingLookInterval = 1ms;             // while the demo polls
constexpr auto pausedWake = 50ms;                       // input wakes a pause sooner
constexpr auto mostBehindDeadline = 100ms;              // of a delay's running deadline

// How long the terminal has to answer what it can draw: its answer to the device
// attributes ends the wait, and every terminal gives one, so only one that says nothing
// costs the whole time.
constexpr auto terminalAnswerTimeout = 300ms;

bool variableSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// The SDL video drivers worth trying: those whose display the environment names, so
// that neither SDL nor the libraries under it report a display that was never there.
std::string windowDrivers() {
  std::string drivers;
  if (variableSet("DISPLAY")) drivers = "x11";
  if (variableSet("WAYLAND_DISPLAY")) drivers += drivers.empty() ? "wayland" : ",wayland";
  return drivers;
}

timespec timespecOf(std::chrono::nanoseconds duration) {
  auto seconds = std::chrono::duration_cast<std::chrono::seconds>(duration);
  return {time_t(seconds.count()), long((duration - seconds).count())};
}

}  // namespace

InteractiveHost::InteractiveHost(Machine& machine, int32_t& lentPolls, std::string demoName)
    : machine_(machine),
      lentPolls_(lentPolls),
      demoName_(std::move(demoName)),
      terminal_(machine_.vga.textScreen),
      text_(terminal_, machine_),
      terminalInput_(terminal_, [this] { return mouseCells(); }) {
  // Ctrl+C must reach the terminal's handler rather than become a quit event; the
  // controllers must be read whichever window has the focus, or with none at all.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  // The window surface as a plain shared-memory image, not through a renderer (with no
  // graphics card, OpenGL would run on the CPU in dozens of threads); the user's
  // environment may say otherwise.
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  if (SDL_Init(SDL_INIT_GAMECONTROLLER) == 0) {
    sdlReady_ = true;
    gamepads_ = std::make_unique<Gamepads>();
    windowInput_ = std::make_unique<WindowInput>(*gamepads_);
  }
  applySticks();
  std::vector<std::string> problems;
  settings_ = readDisplaySettings(std::getenv, problems);
  for (const std::string& problem : problems) std::fprintf(stderr, "%s: %s\n", demoName_.c_str(), problem.c_str());
  // For a person at a terminal: where the keys are told.
  if (isatty(STDERR_FILENO)) {
    std::fprintf(stderr, "%s: Ctrl+F1 shows the hotkeys; %s --help tells the keys\n", demoName_.c_str(),
                 demoName_.c_str());
  }
  pacing_.start(pacing_.now());
}

InteractiveHost::~InteractiveHost() {
  picture_.reset();
  windowInput_.reset();
  window_.reset();
  gamepads_.reset();
  if (sdlReady_) SDL_Quit();
}

void InteractiveHost::pollInput() {
  // Called once the polls lent to keyPending (Host.hpp) are made: the stride's polls
  // between two looks at the clock are answered in line, with no call at all.
  ++demoTurns_;
  Pacing::TimePoint now = pacing_.readClockAtPoll();
  demoRanSinceRefresh_ = true;
  service(now, Pacing::TimePoint::max());
  // At a frame rate below ten a second, frames alone would not see the changes often
  // enough to tell a working demo from a waiting one.
  if (pacing_.idle(now) && !shownMatches()) pacing_.screenChanged(now);
  if (pacing_.idle(now) && !machine_.keyboard.pending()) {
    stopIfNoKeyCanArrive();
    // The screen was just found unchanged: no frame to wake for.
    if (shownMatches()) demoRanSinceRefresh_ = false;
    bool inputWaiting = sleepUntil(nextWake(now, pacing_.idleSleep(now, Pacing::idlePollSleep)));
    service(pacing_.now(), Pacing::TimePoint::max(), inputWaiting);
  }
  lendPolls();
}

void InteractiveHost::lendPolls() {
  // Only while no key waits: a lent poll finds none (Keyboard.hpp).
  lentPolls_ = machine_.keyboard.pending() ? 0 : pacing_.pollStride() - 1;
}

void InteractiveHost::waitForInput() {
  ++demoTurns_;
  lookAtScreen(pacing_.now(), true);
  demoRanSinceRefresh_ = true;
  bool inputWaiting = false;
  for (;;) {
    Pacing::TimePoint now = pacing_.now();
    service(now, Pacing::TimePoint::max(), inputWaiting);
    if (machine_.keyboard.pending()) {
      lendPolls();
      return;
    }
    stopIfNoKeyCanArrive();
    inputWaiting = sleepUntil(nextWake(now, pacing_.idleSleep(now, Pacing::waitStep)));
  }
}

void InteractiveHost::delay(uint16_t milliseconds) {
  ++demoTurns_;
  lookAtScreen(pacing_.now(), true);
  // The deadline runs on from the last delay's, so that the time a demo spends between
  // its delays and a delay's lateness do not add up: 100 delays of 10 ms take a second.
  // A demo that was held up for longer (it waited for a key, it worked) starts anew.
  Pacing::TimePoint startedAt = pacing_.now();
  if (delayDeadline_ < startedAt - mostBehindDeadline) delayDeadline_ = startedAt;
  delayDeadline_ += std::chrono::milliseconds(milliseconds);
  Pacing::TimePoint& deadline = delayDeadline_;
  demoRanSinceRefresh_ = true;
  bool inputWaiting = false;
  Pacing::Duration pausedBefore = pausedTotal_;
  for (;;) {
    Pacing::TimePoint now = pacing_.now();
    service(now, deadline, inputWaiting);
    // A pause stops the demo's clock: the delay lasts as long again as the pause.
    deadline += pausedTotal_ - pausedBefore;
    pausedBefore = pausedTotal_;
    if (now >= deadline) {
      lendPolls();
      return;
    }
    Pacing::TimePoint wakeAt = nextWake(now, Pacing::waitStep);
    inputWaiting = wakeAt >= deadline ? sleepToDeadline(deadline) : sleepUntil(wakeAt);
  }
}

bool InteractiveHost::openGraphics() {
  if (window_ != nullptr || picture_ != nullptr) return true;
  bool opened = false;
  switch (settings_.display) {
    case DisplayChoice::automatic: opened = openWindow(false) || openTerminalPicture(); break;
    case DisplayChoice::window: opened = openWindow(true); break;
    case DisplayChoice::terminal: opened = openTerminalPicture(); break;
    case DisplayChoice::none: return false;
  }
  if (!opened && !noPictureTold_) {
    noPictureTold_ = true;
    if (settings_.display == DisplayChoice::automatic) {
      std::fprintf(stderr, "%s: no display and no terminal: running without a picture\n", demoName_.c_str());
    } else if (settings_.display == DisplayChoice::terminal) {
      std::fprintf(stderr, "%s: standard output is no terminal: running without a picture\n", demoName_.c_str());
    }
  }
  return opened;
}

bool InteractiveHost::openWindow(bool explainFailure) {
  if (!sdlReady_) return false;
  // Left to itself, SDL falls back to its offscreen driver when no display answers,
  // and the demo would draw into a window that nobody sees. Only the drivers that show
  // a window are tried, unless the user names one.
  if (SDL_GetHint(SDL_HINT_VIDEODRIVER) == nullptr) {
    std::string drivers = windowDrivers();
    if (drivers.empty()) {
      if (explainFailure) std::fprintf(stderr, "%s: no window: no display is named\n", demoName_.c_str());
      return false;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (explainFailure) std::fprintf(stderr, "%s: no window: %s\n", demoName_.c_str(), SDL_GetError());
    return false;
  }
  // From here on a lost display ends the run with a line of its own, not Xlib's exit.
  watchX11Display(demoName_, Terminal::giveBackAtOnce);
  std::string error;
  window_ = Window::open(demoName_, error);
  if (window_ == nullptr) {
    if (explainFailure) std::fprintf(stderr, "%s: no window: %s\n", demoName_.c_str(), error.c_str());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  windowInput_->setWindow(window_.get());
  pacing_.setFrameRate(window_->refreshRate(), pacing_.now());
  if (recording_ != nullptr || paused_ || helpShown_) window_->setTitle(windowTitle());
  return true;
}

bool InteractiveHost::openTerminalPicture() {
  if (!terminal_.canMirror()) return false;
  TerminalHints hints = TerminalHints::fromEnvironment();
  std::optional<TerminalProtocol> forced = settings_.terminalProtocol;
  // The answers come on the alternate screen, where a terminal that shows a question it
  // does not know as text spoils nothing.
  terminal_.takeAlternateScreen();
  TerminalAnswers answers;
  bool needsCellSize = forced == TerminalProtocol::sixel || forced == TerminalProtocol::kitty;
  if (!forced || needsCellSize) {
    std::string questions;
    // The Linux console would print an application command as text.
    if (hints.term != "linux") questions += kittyGraphicsQuestion;
    questions += cellSizeQuestion;
    questions += deviceAttributesQuestion;
    answers = terminal_.ask(questions, terminalAnswerTimeout);
  }
  picture_ = std::make_unique<TerminalPictureOutput>(terminal_, chooseTerminalGraphics(answers, hints, forced));
  pacing_.setFrameRate(settings_.terminalFramesPerSecond, pacing_.now());
  return true;
}

int InteractiveHost::finish(int exitStatus) {
  std::string outcome = finishRecording();
  shownOn_ = nullptr;
  picture_.reset();
  if (windowInput_ != nullptr) windowInput_->setWindow(nullptr);
  window_.reset();
  if (sdlReady_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  std::fflush(stdout);
  terminal_.end();
  // Told on the terminal given back, where it stays.
  if (!outcome.empty()) tell(outcome);
  endByPendingSignal();
  return exitStatus;
}

void InteractiveHost::stopIfNoKeyCanArrive() {
  if (window_ != nullptr || terminal_.keysCanArrive()) return;
  std::fprintf(stderr, "%s: waits for a key, but none can arrive (no window, no terminal, standard input ended)\n",
               demoName_.c_str());
  throw RunStopped{noKeysStatus};
}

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
  std::vector<Hotkey> hotkeys;
  terminalInput_.take(machine_.keyboard, now, hotkeys);
  if (windowInput_ != nullptr) windowInput_->take(machine_.keyboard, now, hotkeys);
  for (Hotkey hotkey : hotkeys) act(hotkey);
  applySticks();
  if (windowInput_ != nullptr && windowInput_->closed()) throw RunStopped{windowClosedStatus};
  stayPaused();
}

void InteractiveHost::stayPaused() {
  if (!paused_ || inPause_) return;
  inPause_ = true;
  Pacing::TimePoint started = pacing_.now();
  while (paused_) {
    Pacing::TimePoint now = pacing_.now();
    lookAtScreen(now, false);
    takeInput(now);
    if (outputNeedsRedraw()) refreshScreen(now);
    if (paused_) sleepUntil(pacing_.now() + pausedWake);
  }
  pausedTotal_ += pacing_.now() - started;
  inPause_ = false;
}

void InteractiveHost::act(Hotkey hotkey) {
  switch (hotkey) {
    case Hotkey::toggleFullscreen:
      if (window_ != nullptr) window_->toggleFullscreen();
      break;
    case Hotkey::screenshot: saveScreenshot(); break;
    case Hotkey::record: toggleRecording(); break;
    case Hotkey::pause:
      paused_ = !paused_;
      tell(paused_ ? "paused (Pause or Ctrl+F2 goes on)" : "running again");
      if (window_ != nullptr) window_->setTitle(windowTitle());
      break;
    case Hotkey::help:
      helpShown_ = !helpShown_;
      if (helpShown_) tell(hotkeySummary);
      if (window_ != nullptr) window_->setTitle(windowTitle());
      break;
    case Hotkey::none: break;
  }
}

void InteractiveHost::applySticks() {
  StickReading a = gamepads_ != nullptr ? gamepads_->takeReading(0) : StickReading{};
  if (!a.attached && window_ != nullptr) {
    a = window_->takeMouseStick();
  } else if (!a.attached && terminalInput_.reportsMouse()) {
    a = terminalInput_.mouseStick(demoTurns_);
  }
  applyStickReading(machine_.gamePort, Stick::A, a);
  StickReading b = gamepads_ != nullptr ? gamepads_->takeReading(1) : StickReading{};
  applyStickReading(machine_.gamePort, Stick::B, b);
}

PictureRect InteractiveHost::mouseCells() const {
  if (picture_ != nullptr && picture_->picture().shown()) return picture_->picture().cells();
  return {0, 0, TextScreen::columns, TextScreen::rows};
}

void InteractiveHost::refreshScreen(Pacing::TimePoint now) {
  Pacing::TimePoint started = pacing_.now();
  bool needsRedraw = outputNeedsRedraw();
  if (!demoRanSinceRefresh_ && !needsRedraw) return;
  demoRanSinceRefresh_ = false;
  const Machine& m = machine_;
  bool changed = !shownMatches();
  if (changed) {
    capture(m, shown_.emplace());
    pacing_.screenChanged(now);
  }
  if (!changed && !needsRedraw) return;
  if (PictureOutput* output = outputFor(m)) output->show(m);
  pacing_.frameDrawn(pacing_.now() - started);
}

PictureOutput* InteractiveHost::outputFor(const Machine& machine) {
  PictureOutput* output = nullptr;
  if (window_ != nullptr) {
    output = window_.get();
  } else if (picture_ != nullptr && machine.vga.mode == graphicsMode) {
    output = picture_.get();
  } else if (terminal_.canMirror()) {
    output = &text_;
  }
  if (output != shownOn_) {
    if (shownOn_ != nullptr) shownOn_->leave();
    shownOn_ = output;
  }
  return output;
}

bool InteractiveHost::outputNeedsRedraw() {
  PictureOutput* output = outputFor(machine_);
  return output != nullptr && output->needsRedraw();
}

bool InteractiveHost::framePending() { return demoRanSinceRefresh_ || outputNeedsRedraw(); }

bool InteractiveHost::sleepUntil(Pacing::TimePoint wakeAt) {
  Pacing::TimePoint now = pacing_.now();
  if (wakeAt <= now) return false;
  timespec timeout = timespecOf(wakeAt - now);
  std::vector<int> descriptors;
  terminalInput_.addWakeDescriptors(descriptors);
  if (windowInput_ != nullptr) windowInput_->addWakeDescriptors(descriptors);
  std::array<pollfd, 4> waitOn{};
  nfds_t count = 0;
  for (int descriptor : descriptors) {
    if (count < waitOn.size()) waitOn[count++] = {descriptor, POLLIN, 0};
  }
  return ppoll(waitOn.data(), count, &timeout, nullptr) > 0;
}

bool InteractiveHost::sleepToDeadline(Pacing::TimePoint deadline) {
  // Aimed early by the lateness that the last sleeps showed, then finished on the clock.
  Pacing::TimePoint aim = pacing_.sleepAim(deadline, pacing_.now());
  if (aim > pacing_.now()) {
    if (sleepUntil(aim)) return true;
    pacing_.sleptUntil(aim, pacing_.now());
  }
  while (pacing_.now() < deadline) {
  }
  return false;
}

void InteractiveHost::saveScreenshot() {
  ScreenImage image;
  renderScreen(machine_, image);
  std::string error;
  // A recording still being written keeps its number.
  std::string reserved = recording_ != nullptr ? recording_->path().stem().string() : "";
  if (auto path = pc::saveScreenshot(image, demoName_, ".", error, reserved)) {
    std::fprintf(stderr, "%s: screenshot saved as %s\n", demoName_.c_str(), path->filename().c_str());
  } else {
    std::fprintf(stderr, "%s: no screenshot: %s\n", demoName_.c_str(), error.c_str());
  }
}

void InteractiveHost::toggleRecording() {
  if (recording_ != nullptr) {
    tell(finishRecording());
    return;
  }
  std::string error;
  std::optional<std::string> name = freeNumberedName(".", demoName_, ".gif");
  if (name) {
    Recording::Options options{".", *name, hotkeyRecordingSize, EncoderThread::WhenFull::refuse, false};
    // Told from the encoder's thread, as one write.
    bool belowPicture = terminal_.mirroring() && isatty(STDERR_FILENO);
    options.onGrowth = [demo = demoName_, file = *name, belowPicture](uint64_t bytes) {
      std::fprintf(stderr,
                   belowPicture
                       ? "\x1b"
                         "7\x1b[26;1H\x1b[7m%s: %s has grown to %llu MB (Ctrl+Shift+F5 stops it)\x1b[0m\x1b[K\x1b"
                         "8"
                       : "%s: %s has grown to %llu MB (Ctrl+Shift+F5 stops it)\n",
                   demo.c_str(), file.c_str(), static_cast<unsigned long long>(bytes >> 20));
    };
    recordingStart_ = pacing_.now();
    nextRecordingLook_ = recordingStart_ + recordingLookInterval;
    recording_ = Recording::start(machine_, 0, options, error);
  } else {
    error = "no free recording name is left";
  }
  if (recording_ == nullptr) {
    tell("no recording: " + error);
    return;
  }
  tell("recording " + *name + " (Ctrl+Shift+F5 stops it)");
  if (window_ != nullptr) window_->setTitle(windowTitle());
}

std::string InteractiveHost::finishRecording() {
  if (recording_ == nullptr) return "";
  auto lengthUs = std::chrono::duration_cast<std::chrono::microseconds>(pacing_.now() - recordingStart_);
  std::string error;
  std::string outcome = recording_->finish(uint64_t(lengthUs.count()), error)
                            ? "recording saved as " + recording_->path().filename().string()
                            : "no recording: " + error;
  recording_.reset();
  if (window_ != nullptr) window_->setTitle(windowTitle());
  return outcome;
}

void InteractiveHost::tell(const std::string& message) {
  // On a terminal that shows the text screen, below its 25 rows (or on the last one),
  // the cursor left where it was: a line of its own would break into the picture.
  if (terminal_.mirroring() && isatty(STDERR_FILENO)) {
    std::fprintf(stderr,
                 "\x1b"
                 "7\x1b[26;1H\x1b[7m%s: %s\x1b[0m\x1b[K\x1b"
                 "8",
                 demoName_.c_str(), message.c_str());
  } else {
    std::fprintf(stderr, "%s: %s\n", demoName_.c_str(), message.c_str());
  }
  std::fflush(stderr);
}

void InteractiveHost::lookAtScreen(Pacing::TimePoint now, bool always) {
  if (recording_ == nullptr || (!always && now < nextRecordingLook_)) return;
  auto sinceStart = std::chrono::duration_cast<std::chrono::microseconds>(now - recordingStart_);
  recording_->observe(machine_, uint64_t(std::max<int64_t>(sinceStart.count(), 0)));
  nextRecordingLook_ = now + recordingLookInterval;
  if (int signalNumber = DeferredSignals::pending()) throw RunStopped{128 + signalNumber};
}

std::string InteractiveHost::windowTitle() const {
  std::string title = demoName_;
  if (paused_) title += " - paused (Pause goes on)";
  if (recording_ != nullptr) title += " - recording " + recording_->path().filename().string();
  if (helpShown_) title += std::string(" - ") + hotkeySummary;
  return title;
}

}  // namespace pc
