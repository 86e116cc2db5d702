#pragma once
// The desktop's devices for an interactive run: the terminal the demo was started from
// as its console, a window once it asks for mode 13h (or, where no window can open,
// mode 13h drawn in the terminal; PCSIM_DISPLAY chooses, see DisplaySettings), and the
// computer's game controllers (or else the mouse, in the window or the terminal) as its
// joysticks.
//
// Opening the display is here: SDL set up for a plain shared-memory window, only the
// video drivers whose display the environment names tried, and the terminal asked what
// it can draw before mode 13h is drawn in it. The screen goes to one PictureOutput at a
// time (OutputChoice).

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
  void close() override;

 private:
  bool openWindow(const std::string& title, bool explainFailure);
  bool openTerminalPicture();
  // The cells of the terminal over which the mouse spans the stick's range.
  PictureRect mouseCells() const;

  std::string demoName_;
  DisplaySettings settings_;
  std::function<std::string()> beforeLosingDisplay_;
  Terminal terminal_;
  bool sdlReady_ = false;
  std::unique_ptr<Gamepads> gamepads_;
  std::unique_ptr<Window> window_;
  std::unique_ptr<TerminalPictureOutput> picture_;
  TerminalTextOutput text_;
  OutputChoice choice_;
  std::string graphicsNote_;  // what was chosen for the terminal, told at the end
  bool noPictureTold_ = false;
  TerminalInput terminalInput_;
  std::unique_ptr<WindowInput> windowInput_;
};

}  // namespace pc
