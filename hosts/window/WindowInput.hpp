#pragma once
// SDL's events as a source of input: the window's keys and typed text, its own events
// (closed, uncovered, resized, the mouse over it) and the game controllers' events,
// which go to Gamepads. SDL must be up; the window is handed over once it opens.

#include <vector>

#include "hosts/common/InputSource.hpp"
#include "hosts/window/Gamepads.hpp"
#include "hosts/window/ImageWindow.hpp"
#include "hosts/window/Window.hpp"

namespace pc {

class WindowInput : public InputSource {
 public:
  explicit WindowInput(Gamepads& gamepads) : gamepads_(gamepads) {}

  void setWindow(Window* window) { window_ = window; }
  // A second window whose own events (closing it) are its own; its keys are the
  // demo's and the host's as the first window's are.
  void setPanel(ImageWindow* panel) { panel_ = panel; }
  void take(KeyboardBuffer& keyboard, TimePoint now, std::vector<Hotkey>& hotkeys) override;
  void addWakeDescriptors(std::vector<int>& descriptors) const override;
  // Whether the user closed the window, or another client destroyed it.
  bool closed() const { return closed_ || (window_ != nullptr && window_->destroyedElsewhere()); }

 private:
  void handle(const SDL_Event& event, KeyboardBuffer& keyboard, std::vector<Hotkey>& hotkeys);

  Gamepads& gamepads_;
  Window* window_ = nullptr;
  ImageWindow* panel_ = nullptr;
  bool closed_ = false;
};

}  // namespace pc
