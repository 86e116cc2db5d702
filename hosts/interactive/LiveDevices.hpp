#pragma once
// The devices that an interactive run shows the screen on and takes its input from, as
// the interactive host sees them: the desktop's (DesktopDevices: the window, the
// terminal, the controllers), or a test's own. The host asks them where the screen
// goes, takes in their input and tells them what to show of the run; it never sees SDL
// or the terminal itself.

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "hosts/common/Hotkey.hpp"
#include "hosts/common/PictureOutput.hpp"
#include "hosts/common/StickReading.hpp"
#include "hosts/common/TextPicture.hpp"
#include "hosts/inspector/Inspection.hpp"
#include "hosts/window/OnScreenDisplay.hpp"

namespace pc {

class KeyboardBuffer;
class Machine;

class LiveDevices {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  virtual ~LiveDevices() = default;

  // The demo asks for mode 13h: opens a place to show it (a window titled title, the
  // terminal picture), once. False when there is none; the adapter then has no mode 13h.
  virtual bool openGraphics(const std::string& title) = 0;
  // The run begins: where no terminal can show the text screen (standard output is no
  // terminal, as for a demo started from a desktop's launcher), a window titled title
  // opens for it, if the display settings allow one. Whether a window is open.
  virtual bool openTextWindow(const std::string& title) = 0;
  // The frames a second of the place the screen goes to now.
  virtual int framesPerSecond() const = 0;
  // Where the screen goes in its present mode (nullptr: nowhere). A place that is left
  // for another is told so.
  virtual PictureOutput* outputFor(const Machine& machine) = 0;

  // Takes in what has arrived by now: keystrokes into keyboard, the hotkeys.
  virtual void takeInput(KeyboardBuffer& keyboard, TimePoint now, std::vector<Hotkey>& hotkeys) = 0;
  // Joystick A's and B's readings now; turn counts the demo's calls (a terminal's mouse
  // holds a click for a few of them).
  virtual std::array<StickReading, 2> sticks(uint64_t turn) = 0;
  // The descriptors whose input ends a wait for input.
  virtual void addWakeDescriptors(std::vector<int>& descriptors) const = 0;
  // Whether the user closed the window.
  virtual bool closed() const = 0;
  // Whether a key can ever arrive (a window, a terminal, standard input not at its end).
  virtual bool keysCanArrive() const = 0;

  // Whether the run is shown in a window (where Alt+Enter goes to full screen).
  virtual bool showsWindow() const = 0;
  // The window's title, where there is a window.
  virtual void setTitle(const std::string& title) = 0;
  virtual void toggleFullscreen() = 0;
  // A line for the user (it names the demo first): on standard error, or on the
  // terminal's line below the picture while the terminal shows the screen (toldLine).
  virtual void tell(const std::string& line) = 0;
  // What the window draws over the picture (OnScreenDisplay.hpp): the run keeps it up
  // to date whether or not a window shows it.
  virtual OnScreenDisplay& onScreenDisplay() = 0;
  // Whether a line told is drawn over the terminal's last row (the terminal shows the
  // screen): it is then written from any thread as one write, the cursor kept.
  virtual bool tellsBelowPicture() const = 0;

  // The inspector (Ctrl+F3): shown (a window titled title beside the demo's, or the
  // terminal's line below the picture) or hidden; false when it cannot be shown. While
  // shown, it is handed what the inspector sees, once a frame when that has changed.
  virtual bool showInspector(bool on, const std::string& title) {
    (void)on;
    (void)title;
    return false;
  }
  virtual void showInspection(const Inspection& seen) { (void)seen; }
  // Where the pointer is over the picture, in the units of the mode shown (a pixel, a
  // text cell); nothing when it is not over it or the devices cannot tell.
  virtual std::optional<PointerAt> pointerAt(const Machine& machine) const {
    (void)machine;
    return std::nullopt;
  }
  // The run has ended: the window closed, the terminal given back; what was chosen for
  // the terminal, if that is to be told, is told after that.
  virtual void close() = 0;
};

// A line as it is told: ending in a line feed, or, drawn below the picture, over the
// terminal's 26th row (or its last) in reverse video, the cursor left where it was, so
// that it does not break into the picture. A line wider than the terminal is broken at
// its spaces into as many rows as it needs, ending on that row.
std::string toldLine(const std::string& line, bool belowPicture, TerminalSize terminal = {});

}  // namespace pc
