#pragma once
// Where a live run's input comes from: the window's events, the terminal's bytes. Each
// source puts the keystrokes it read into the keyboard buffer it is given (the live
// host's, which hands them to the machine at a call of the demo) and hands the host the
// hotkeys that belong to it; the joysticks' readings are the host's to choose among
// (StickReading). A new kind of input is a new class behind this interface.

#include <chrono>
#include <vector>

#include "hosts/common/Hotkey.hpp"

namespace pc {

class KeyboardBuffer;

class InputSource {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  virtual ~InputSource() = default;

  // Takes in what has arrived by now.
  virtual void take(KeyboardBuffer& keyboard, TimePoint now, std::vector<Hotkey>& hotkeys) = 0;
  // Adds the descriptors whose input ends a wait for input (none: -1 is not added).
  virtual void addWakeDescriptors(std::vector<int>& descriptors) const = 0;
};

}  // namespace pc
