#include "hosts/interactive/DesktopDevices.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "hosts/common/Pacing.hpp"
#include "hosts/inspector/InspectorPicture.hpp"
#include "hosts/inspector/InspectorText.hpp"
#include "hosts/window/DisplayWatch.hpp"
#include "machine/HardwareConstants.hpp"
#include "hosts/window/WindowKeys.hpp"
#include "machine/Machine.hpp"

namespace pc {

namespace {

using namespace std::chrono_literals;

// How long the terminal has to answer what it can draw: its answer to the device
// attributes ends the wait, and every terminal gives one, so only one that says nothing
// costs the whole time.
constexpr auto terminalAnswerTimeout = 300ms;

// How long after the demo last asked for the stick's position the pointer stays shown
// over the picture: long enough for a demo that reads it now and then, short enough to
// go soon after it has stopped.
constexpr auto stickInUseFor = 1s;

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

}  // namespace

DesktopDevices::DesktopDevices(Machine& machine, std::string demoName, DisplaySettings settings)
    : machine_(machine),
      demoName_(std::move(demoName)),
      settings_(std::move(settings)),
      terminal_(machine.vga.textScreen),
      text_(terminal_, machine),
      terminalInput_(terminal_, [this] { return mouseCells(); }) {
  osd_.setHelp(windowHotkeyHelp(demoName_));
  // Ctrl+C must reach the terminal's handler rather than become a quit event; the
  // controllers must be read whichever window has the focus, or with none at all.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  // The window surface as a plain shared-memory image, not through a renderer (with no
  // graphics card, OpenGL would run on the CPU in dozens of threads); the user's
  // environment may say otherwise.
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  // The window closed ends the run, not the inspector's window closed last.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  if (SDL_Init(SDL_INIT_GAMECONTROLLER) == 0) {
    sdlReady_ = true;
    gamepads_ = std::make_unique<Gamepads>();
    windowInput_ = std::make_unique<WindowInput>(*gamepads_);
  }
}

DesktopDevices::~DesktopDevices() {
  pc::finishBeforeLosingDisplay(nullptr);
  picture_.reset();
  windowInput_.reset();
  inspectorWindow_.reset();
  window_.reset();
  gamepads_.reset();
  if (sdlReady_) SDL_Quit();
}

bool DesktopDevices::openTextWindow(const std::string& title) {
  if (window_ != nullptr) return true;
  if (terminal_.canMirror()) return false;
  if (settings_.display != DisplayChoice::automatic && settings_.display != DisplayChoice::window) return false;
  if (openWindow(title, settings_.display == DisplayChoice::window)) return true;
  // Told once: mode 13h, asked for later, finds no window either.
  windowFailed_ = true;
  return false;
}

bool DesktopDevices::openGraphics(const std::string& title) {
  if (window_ != nullptr || picture_ != nullptr) return true;
  bool opened = false;
  switch (settings_.display) {
    case DisplayChoice::automatic: opened = openWindow(title, false) || openTerminalPicture(); break;
    case DisplayChoice::window: opened = openWindow(title, true); break;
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

int DesktopDevices::framesPerSecond() const {
  if (window_ != nullptr) return window_->refreshRate();
  if (picture_ != nullptr) return settings_.terminalFramesPerSecond;
  return Pacing::defaultFrameRate;
}

bool DesktopDevices::startVideo(bool explainFailure) {
  if (videoStarted_) return true;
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
  // and what must not be lost (a recording, the saved run) is finished first.
  watchX11Display(demoName_, Terminal::giveBackAtOnce);
  pc::finishBeforeLosingDisplay(beforeLosingDisplay_);
  videoStarted_ = true;
  return true;
}

bool DesktopDevices::openWindow(const std::string& title, bool explainFailure) {
  if (windowFailed_ || !startVideo(explainFailure)) return false;
  std::string error;
  // Opened with the title it has to have (replaying, recording, ...): a window manager
  // or a test that sees it at once sees no other.
  window_ = Window::open(title, settings_.scale, error);
  if (window_ == nullptr) {
    if (explainFailure) std::fprintf(stderr, "%s: no window: %s\n", demoName_.c_str(), error.c_str());
    if (inspectorWindow_ == nullptr) {
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      videoStarted_ = false;
    }
    return false;
  }
  window_->setOnScreenDisplay(&osd_);
  windowInput_->setWindow(window_.get());
  return true;
}

bool DesktopDevices::openTerminalPicture() {
  if (!terminal_.canMirror()) return false;
  TerminalHints hints = TerminalHints::fromEnvironment();
  std::optional<TerminalProtocol> forced = settings_.terminalProtocol;
  std::string reason;
  // The answers come on the alternate screen, where a terminal that shows a question it
  // does not know as text spoils nothing.
  terminal_.takeAlternateScreen();
  // Every terminal is asked its device attributes, whatever the protocol: the picture
  // is paced by their answers (TerminalPicture). What it can draw is asked only where
  // the protocol is not chosen: the Linux console would print an application command as
  // text, and tmux and GNU screen show it in a title.
  std::string questions;
  if (!forced && hints.term != "linux" && !hints.insideMultiplexer()) questions += kittyGraphicsQuestion;
  questions += cellSizeQuestion;
  questions += deviceAttributesQuestion;
  TerminalAnswers answers = terminal_.ask(questions, terminalAnswerTimeout);
  TerminalGraphics graphics = chooseTerminalGraphics(answers, hints, forced, &reason);
  if (graphics.protocol == TerminalProtocol::sixel && answers.deviceAttributes) {
    // The largest sixel image, asked only of a terminal that draws sixel: kitty logs the
    // question as a fault.
    terminal_.askMore(std::string(sixelLimitQuestion) + deviceAttributesQuestion, terminalAnswerTimeout);
  }
  picture_ = std::make_unique<TerminalPictureOutput>(terminal_, graphics);
  if (settings_.tellTerminalGraphics) {
    graphicsNote_ = "terminal picture: " + picture_->picture().described() + ", because " + reason;
    // On the terminal the picture would cover it at once: it is told once the terminal
    // is given back.
    if (isatty(STDERR_FILENO) == 0) tell(demoName_ + ": " + std::exchange(graphicsNote_, ""));
  }
  return true;
}

PictureOutput* DesktopDevices::outputFor(const Machine& machine) {
  return choice_.placeFor({window_.get(), picture_.get(), terminal_.canMirror() ? &text_ : nullptr}, machine.vga.mode);
}

void DesktopDevices::takeInput(KeyboardBuffer& keyboard, TimePoint now, std::vector<Hotkey>& hotkeys) {
  terminalInput_.take(keyboard, now, hotkeys);
  if (windowInput_ != nullptr) windowInput_->take(keyboard, now, hotkeys);
}

std::array<StickReading, 2> DesktopDevices::sticks(uint64_t turn) {
  // Joystick A from the first controller, or else from the mouse of the window or the
  // terminal; joystick B from the second controller.
  StickReading a = gamepads_ != nullptr ? gamepads_->takeReading(0) : StickReading{};
  if (window_ != nullptr) window_->showPointerOverPicture(!a.attached && demoReadsTheStick());
  if (!a.attached && window_ != nullptr) {
    a = window_->takeMouseStick();
  } else if (!a.attached && terminalInput_.reportsMouse()) {
    a = terminalInput_.mouseStick(turn);
  }
  StickReading b = gamepads_ != nullptr ? gamepads_->takeReading(1) : StickReading{};
  return {a, b};
}

void DesktopDevices::addWakeDescriptors(std::vector<int>& descriptors) const {
  terminalInput_.addWakeDescriptors(descriptors);
  if (windowInput_ != nullptr) windowInput_->addWakeDescriptors(descriptors);
}

bool DesktopDevices::demoReadsTheStick() {
  auto now = std::chrono::steady_clock::now();
  uint64_t queries = machine_.gamePort.positionQueries();
  if (queries != stickQueriesSeen_) {
    stickQueriesSeen_ = queries;
    stickQueriedAt_ = now;
  }
  return stickQueriedAt_ && now - *stickQueriedAt_ < stickInUseFor;
}

PictureRect DesktopDevices::mouseCells() const {
  if (picture_ != nullptr && picture_->picture().shown()) return picture_->picture().cells();
  return {0, 0, TextScreen::columns, TextScreen::rows};
}

void DesktopDevices::setTitle(const std::string& title) {
  if (window_ != nullptr) window_->setTitle(title);
}

void DesktopDevices::toggleFullscreen() {
  if (window_ != nullptr) window_->toggleFullscreen();
}

bool DesktopDevices::tellsBelowPicture() const { return terminal_.mirroring() && isatty(STDERR_FILENO); }

void DesktopDevices::tell(const std::string& line) {
  std::string text = toldLine(line, tellsBelowPicture(), terminal_.size());
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

bool DesktopDevices::showInspector(bool on, const std::string& title) {
  inspectorLine_ = false;
  inspectorLineShown_.clear();
  if (windowInput_ != nullptr) windowInput_->setPanel(nullptr);
  inspectorWindow_.reset();
  if (!on) return true;
  // A window of its own wherever a display answers, the terminal's demos too.
  if (startVideo(false)) {
    std::string error;
    inspectorWindow_ = ImageWindow::open(title, InspectorLayout::width, InspectorLayout::height, error);
    if (inspectorWindow_ != nullptr) {
      windowInput_->setPanel(inspectorWindow_.get());
      return true;
    }
  }
  inspectorLine_ = tellsBelowPicture();
  return inspectorLine_;
}

void DesktopDevices::showInspection(const Inspection& seen) {
  if (inspectorWindow_ != nullptr) {
    drawInspection(seen, inspectorImage_);
    inspectorWindow_->show(inspectorImage_);
  } else if (inspectorLine_) {
    std::string line = inspectorStatusLine(seen, terminal_.size().columns);
    if (line == inspectorLineShown_) return;
    inspectorLineShown_ = line;
    std::string text = toldLine(line, true);
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
  }
}

std::optional<PointerAt> DesktopDevices::pointerAt(const Machine& machine) const {
  // The window shows mode 13h, and the text screen where no terminal mirrors it.
  bool graphics = machine.vga.mode == graphicsMode;
  if (window_ == nullptr || (!graphics && terminal_.canMirror())) return std::nullopt;
  std::optional<PicturePosition> at = window_->pointerOnPicture();
  if (!at) return std::nullopt;
  int columns = graphics ? screenWidth : TextScreen::columns;
  int rows = graphics ? screenHeight : TextScreen::rows;
  return PointerAt{int(at->x * columns), int(at->y * rows)};
}

void DesktopDevices::close() {
  choice_.forget();
  picture_.reset();
  if (windowInput_ != nullptr) {
    windowInput_->setWindow(nullptr);
    windowInput_->setPanel(nullptr);
  }
  inspectorWindow_.reset();
  window_.reset();
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  videoStarted_ = false;
  std::fflush(stdout);
  terminal_.end();
  // Told on the terminal given back, where it stays.
  if (!graphicsNote_.empty()) tell(demoName_ + ": " + std::exchange(graphicsNote_, ""));
}

}  // namespace pc
