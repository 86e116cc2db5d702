#include "hosts/interactive/InteractiveHost.hpp"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <utility>

#include "hosts/common/DeferredSignals.hpp"
#include "hosts/common/Screenshot.hpp"
#include "hosts/common/StateHash.hpp"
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

InteractiveHost::InteractiveHost(Machine& machine, int32_t& lentPolls, std::string demoName,
                                 std::vector<std::string> command)
    : machine_(machine),
      lentPolls_(lentPolls),
      demoName_(std::move(demoName)),
      terminal_(machine_.vga.textScreen),
      text_(terminal_, machine_),
      terminalInput_(terminal_, [this] { return mouseCells(); }),
      run_(machine_, std::move(command)) {
  if (const char* path = std::getenv("PCSIM_SAVE_RUN"); path != nullptr && *path != '\0') {
    saveRunPath_ = path;
    heldSignals_ = std::make_unique<DeferredSignals>();
  }
  if (const char* path = std::getenv("PCSIM_REPLAY"); path != nullptr && *path != '\0') replayPath_ = path;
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
  finishBeforeLosingDisplay(nullptr);
  picture_.reset();
  windowInput_.reset();
  window_.reset();
  gamepads_.reset();
  if (sdlReady_) SDL_Quit();
}

void InteractiveHost::start() {
  if (!replayPath_.empty()) {
    std::string error;
    if (!run_.loadReplay(replayPath_, error)) {
      tell(cannotReplayMessage(error));
      throw RunStopped{2};
    }
    tell(replayStartsMessage(replayPath_));
  }
  run_.start();
}

void InteractiveHost::beginCall() {
  run_.countLentPolls(uint64_t(loaned_ - lentPolls_));
  loaned_ = lentPolls_ = 0;
  if (int signalNumber = DeferredSignals::pending()) {
    stoppedBy_ = "ended by signal " + std::to_string(signalNumber);
    throw RunStopped{128 + signalNumber};
  }
  run_.beginCall();
  followReplay();
}

void InteractiveHost::followReplay() {
  if (auto mismatch = run_.takeMismatch()) tell(*mismatch);
  if (run_.takeReplayEnded()) {
    tell(replayEndedMessage);
    if (window_ != nullptr) window_->setTitle(windowTitle());
  }
}

void InteractiveHost::pollInput() {
  // Called once the polls lent to keyPending (Host.hpp) are made: the stride's polls
  // between two looks at the clock are answered in line, with no call at all.
  ++demoTurns_;
  beginCall();
  Pacing::TimePoint now = pacing_.readClockAtPoll();
  demoRanSinceRefresh_ = true;
  service(now, Pacing::TimePoint::max());
  // At a frame rate below ten a second, frames alone would not see the changes often
  // enough to tell a working demo from a waiting one.
  if (pacing_.idle(now) && !shownMatches()) pacing_.screenChanged(now);
  // A replay's clock is the demo's polls: slept through, a stretch that the live run
  // spun through would take hours. While it replays, the demo spins.
  if (pacing_.idle(now) && !machine_.keyboard.pending() && !run_.replaying()) {
    stopIfNoKeyCanArrive();
    // The screen was just found unchanged: no frame to wake for.
    if (shownMatches()) demoRanSinceRefresh_ = false;
    bool inputWaiting = sleepUntil(nextWake(now, pacing_.idleSleep(now, Pacing::idlePollSleep)));
    service(pacing_.now(), Pacing::TimePoint::max(), inputWaiting);
  }
  run_.endCall();
  followReplay();
  run_.afterPoll();
  lendPolls();
}

void InteractiveHost::lendPolls() {
  // Only while no key waits: a lent poll finds none (Keyboard.hpp).
  uint64_t stride = machine_.keyboard.pending() ? 0 : uint64_t(pacing_.pollStride() - 1);
  lentPolls_ = loaned_ = int32_t(std::min(stride, run_.pollsBeforeNextCommand()));
}

void InteractiveHost::waitForInput() {
  ++demoTurns_;
  run_.countLentPolls(uint64_t(loaned_ - lentPolls_));
  loaned_ = lentPolls_ = 0;
  lookAtScreen(pacing_.now(), true);
  demoRanSinceRefresh_ = true;
  bool inputWaiting = false;
  uint64_t waitStartUs = run_.nowUs();
  Pacing::TimePoint waitStart = pacing_.now();
  for (;;) {
    Pacing::TimePoint now = pacing_.now();
    service(now, Pacing::TimePoint::max(), inputWaiting);
    if (int signalNumber = DeferredSignals::pending()) {
      stoppedBy_ = "ended by signal " + std::to_string(signalNumber);
      throw RunStopped{128 + signalNumber};
    }
    auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(pacing_.now() - waitStart);
    run_.duringWait(waitStartUs, uint64_t(std::max<int64_t>(elapsed.count(), 0)));
    followReplay();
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
  beginCall();
  run_.endCall();
  // The delay's time is the demo's from now: what arrives during it reaches the demo at
  // the next call, at the end of it.
  run_.afterDelay(milliseconds);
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
    if (int signalNumber = DeferredSignals::pending()) {
      stoppedBy_ = "ended by signal " + std::to_string(signalNumber);
      throw RunStopped{128 + signalNumber};
    }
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
      std::fprintf(stderr, "%s: %s: running without a picture\n", demoName_.c_str(),
                   terminal_.noMirrorReason().c_str());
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
  // From here on a lost display ends the run with a line of its own, not Xlib's exit,
  // and a recording still open is finished first.
  watchX11Display(demoName_, Terminal::giveBackAtOnce);
  finishBeforeLosingDisplay([this] {
    std::string outcome = finishRecording(false);
    return outcome.empty() ? outcome : demoName_ + ": " + outcome;
  });
  std::string error;
  // Opened with the title it has to have (replaying, recording, ...): a window manager
  // or a test that sees it at once sees no other.
  window_ = Window::open(windowTitle(), error);
  if (window_ == nullptr) {
    if (explainFailure) std::fprintf(stderr, "%s: no window: %s\n", demoName_.c_str(), error.c_str());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  windowInput_->setWindow(window_.get());
  pacing_.setFrameRate(window_->refreshRate(), pacing_.now());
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
    // The Linux console would print an application command as text, and tmux and GNU
    // screen show it in a title.
    if (hints.term != "linux" && !hints.insideMultiplexer()) questions += kittyGraphicsQuestion;
    questions += cellSizeQuestion;
    questions += sixelLimitQuestion;
    questions += deviceAttributesQuestion;
    answers = terminal_.ask(questions, terminalAnswerTimeout);
  }
  std::string reason;
  picture_ =
      std::make_unique<TerminalPictureOutput>(terminal_, chooseTerminalGraphics(answers, hints, forced, &reason));
  if (settings_.tellTerminalGraphics) {
    graphicsNote_ = "terminal picture: " + picture_->picture().described() + ", because " + reason;
    // On the terminal the picture would cover it at once: it is told once the terminal
    // is given back.
    if (isatty(STDERR_FILENO) == 0) tell(std::exchange(graphicsNote_, ""));
  }
  pacing_.setFrameRate(settings_.terminalFramesPerSecond, pacing_.now());
  return true;
}

int InteractiveHost::finish(int exitStatus) {
  run_.countLentPolls(uint64_t(loaned_ - lentPolls_));
  loaned_ = lentPolls_ = 0;
  std::string saved;
  if (!saveRunPath_.empty()) {
    std::string error;
    saved = run_.log().save(saveRunPath_, endingNow(exitStatus), error) ? "run saved as " + saveRunPath_
                                                                        : "the run was not saved: " + error;
  }
  std::string outcome = finishRecording();
  shownOn_ = nullptr;
  picture_.reset();
  if (windowInput_ != nullptr) windowInput_->setWindow(nullptr);
  window_.reset();
  if (sdlReady_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  std::fflush(stdout);
  terminal_.end();
  // Told on the terminal given back, where it stays.
  if (!graphicsNote_.empty()) tell(graphicsNote_);
  if (!outcome.empty()) tell(outcome);
  if (!saved.empty()) tell(saved);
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
  // Keys and sticks reach the machine at a call of the demo (LiveRun).
  std::vector<Hotkey> hotkeys;
  terminalInput_.take(run_.keys(), now, hotkeys);
  if (windowInput_ != nullptr) windowInput_->take(run_.keys(), now, hotkeys);
  for (Hotkey hotkey : hotkeys) act(hotkey);
  applySticks();
  if (windowInput_ != nullptr && windowInput_->closed()) {
    stoppedBy_ = "the window was closed";
    throw RunStopped{windowClosedStatus};
  }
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
    case Hotkey::saveRun: saveRunSoFar(); break;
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
  run_.stick(Stick::A, a);
  StickReading b = gamepads_ != nullptr ? gamepads_->takeReading(1) : StickReading{};
  run_.stick(Stick::B, b);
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
    Recording::Options options{".", *name, hotkeyRecordingSize, EncoderThread::WhenFull::refuse, demoName_};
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

std::string InteractiveHost::finishRecording(bool showInWindow) {
  if (recording_ == nullptr) return "";
  auto lengthUs = std::chrono::duration_cast<std::chrono::microseconds>(pacing_.now() - recordingStart_);
  std::string error;
  std::string outcome = recording_->finish(uint64_t(lengthUs.count()), error)
                            ? "recording saved as " + recording_->path().filename().string()
                            : "no recording: " + error;
  recording_.reset();
  if (showInWindow && window_ != nullptr) window_->setTitle(windowTitle());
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
  if (run_.replaying()) title += " - replaying " + replayPath_;
  if (paused_) title += " - paused (Pause goes on)";
  if (recording_ != nullptr) title += " - recording " + recording_->path().filename().string();
  if (helpShown_) title += std::string(" - ") + hotkeySummary;
  return title;
}

RunLog::Ending InteractiveHost::endingNow(std::optional<int> exitStatus) const {
  return {run_.nowUs(), stateHash(machine_), exitStatus, !stoppedBy_.empty() && exitStatus.has_value(), stoppedBy_};
}

void InteractiveHost::saveRunSoFar() {
  std::string error;
  // A recording still being written keeps its number.
  std::string reserved = recording_ != nullptr ? recording_->path().stem().string() : "";
  if (auto path = run_.log().saveNumbered(".", demoName_, endingNow(std::nullopt), error, reserved)) {
    tell("run saved as " + path->filename().string());
  } else {
    tell("the run was not saved: " + error);
  }
}

}  // namespace pc
