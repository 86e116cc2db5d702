#pragma once
// The desktop's devices for an interactive run: the terminal the demo was started from
// as its console, a window once it asks for mode 13h (or, where no window can open,
// mode 13h drawn in the terminal; PCSIM_DISPLAY chooses, see DisplaySettings), and the
// computer's game controllers (or else the mouse, in the window or the terminal) as its
// joysticks. Started with no terminal to show its text screen (from a desktop's
// launcher), a demo has the window from its start, the text screen drawn there.
//
// The pointer is hidden over the window's picture except while the mouse is joystick A
// (no controller is) and the demo has asked for the stick's position (fired the game
// port's one-shots, or asked the BIOS for the positions) within the last second: a demo
// that draws with the stick shows where it is, the others keep the picture clear.
//
// Opening the display is here: SDL set up for a plain shared-memory window, only the
// video drivers whose display the environment names tried, and the terminal asked what
// it can draw before mode 13h is drawn in it. The screen goes to one PictureOutput at a
// time (OutputChoice).

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "hosts/interactive/DisplaySettings.hpp"
#include "hosts/interactive/LiveDevices.hpp"
#include "hosts/interactive/OutputChoice.hpp"
#include "hosts/terminal/Terminal.hpp"
#include "hosts/terminal/TerminalInput.hpp"
#include "hosts/terminal/TerminalPictureOutput.hpp"
#include "hosts/terminal/TerminalTextOutput.hpp"
#include "hosts/window/Gamepads.hpp"
#include "hosts/window/Window.hpp"
#include "hosts/window/WindowInput.hpp"

namespace pc {

class DesktopDevices : public LiveDevices {
 public:
  DesktopDevices(Machine& machine, std::string demoName, DisplaySettings settings);
  ~DesktopDevices() override;
  DesktopDevices(const DesktopDevices&) = delete;
  DesktopDevices& operator=(const DesktopDevices&) = delete;

  // What to finish when the connection to the display is lost (DisplayWatch.hpp).
  void finishBeforeLosingDisplay(std::function<std::string()> finish) { beforeLosingDisplay_ = std::move(finish); }

  bool openTextWindow(const std::string& title) override;
  bool openGraphics(const std::string& title) override;
  int framesPerSecond() const override;
  PictureOutput* outputFor(const Machine& machine) override;
  void takeInput(KeyboardBuffer& keyboard, TimePoint now, std::vector<Hotkey>& hotkeys) override;
  std::array<StickReading, 2> sticks(uint64_t turn) override;
  void addWakeDescriptors(std::vector<int>& descriptors) const override;
  bool closed() const override { return windowInput_ != nullptr && windowInput_->closed(); }
  bool keysCanArrive() const override { return window_ != nullptr || terminal_.keysCanArrive(); }
  bool showsWindow() const override { return window_ != nullptr; }
  void setTitle(const std::string& title) override;
  void toggleFullscreen() override;
  void tell(const std::string& line) override;
  bool tellsBelowPicture() const override;
  bool showInspector(bool on, const std::string& title) override;
  void showInspection(const Inspection& seen) override;
  std::optional<PointerAt> pointerAt(const Machine& machine) const override;
  OnScreenDisplay& onScreenDisplay() override { return osd_; }
  void close() override;

 private:
  // SDL's video, once: false (told when explainFailure) where no display answers.
  bool startVideo(bool explainFailure);
  bool openWindow(const std::string& title, bool explainFailure);
  bool openTerminalPicture();
  // The cells of the terminal over which the mouse spans the stick's range.
  PictureRect mouseCells() const;
  // Whether the demo has asked for the stick's position lately.
  bool demoReadsTheStick();

  const Machine& machine_;
  std::string demoName_;
  DisplaySettings settings_;
  std::function<std::string()> beforeLosingDisplay_;
  OnScreenDisplay osd_;  // drawn by the window, so kept longer than it
  Terminal terminal_;
  bool sdlReady_ = false;
  std::unique_ptr<Gamepads> gamepads_;
  std::unique_ptr<Window> window_;
  std::unique_ptr<TerminalPictureOutput> picture_;
  TerminalTextOutput text_;
  OutputChoice choice_;
  std::string graphicsNote_;  // what was chosen for the terminal, told at the end
  bool noPictureTold_ = false;
  bool windowFailed_ = false;  // tried, and the display would not give one
  TerminalInput terminalInput_;
  std::unique_ptr<WindowInput> windowInput_;
  bool videoStarted_ = false;
  // The inspector: a window of its own where a display answers, else the terminal's
  // line below the picture.
  std::unique_ptr<ImageWindow> inspectorWindow_;
  ScreenImage inspectorImage_;
  bool inspectorLine_ = false;
  std::string inspectorLineShown_;
  uint64_t stickQueriesSeen_ = 0;
  std::optional<std::chrono::steady_clock::time_point> stickQueriedAt_;
};

}  // namespace pc
