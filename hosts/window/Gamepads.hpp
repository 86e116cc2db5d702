#pragma once
// The game controllers and joysticks of the computer as joysticks A and B of the game
// port, through SDL: the first device plugged in is A, the second B; a device keeps its
// stick until it is unplugged, and a free stick goes to the next device waiting. Game
// controllers give their left stick and the South and East face buttons as buttons 1
// and 2; other joysticks their first two axes and first two buttons.
//
// SDL's game controller subsystem must be up (it needs no display).

#include <SDL.h>

#include <array>

#include "hosts/common/StickReading.hpp"

namespace pc {

class Gamepads {
 public:
  Gamepads();
  ~Gamepads();
  Gamepads(const Gamepads&) = delete;
  Gamepads& operator=(const Gamepads&) = delete;

  // A device plugged in or out, or a button of one pressed; other events are ignored.
  void handle(const SDL_Event& event);
  // The state of the device on stick 0 (A) or 1 (B), as SDL last updated it, with the
  // presses of its buttons since the last call.
  StickReading takeReading(int stick);

 private:
  struct Device {
    SDL_JoystickID id = -1;
    SDL_GameController* controller = nullptr;  // or a plain joystick:
    SDL_Joystick* joystick = nullptr;
    bool pressed1 = false;
    bool pressed2 = false;
  };
  void openWaitingDevices();
  bool holds(SDL_JoystickID id) const;
  void close(Device& device);

  std::array<Device, 2> sticks_{};
};

}  // namespace pc
