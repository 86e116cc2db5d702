/*
 * Keeps up to two SDL devices open in sticks_ and turns their state into stick readings. The
 * constructor and the plug events run the same scan, so devices present at start and those plugged
 * in later are opened alike. Button presses seen by handle are latched in the device's place until
 * takeReading merges them with the current button state and clears them.
 */
#include "hosts/window/Gamepads.hpp"

namespace pc {

Gamepads::Gamepads() { openWaitingDevices(); }

Gamepads::~Gamepads() {
  for (Device& device : sticks_) close(device);
}

void Gamepads::handle(const SDL_Event& event) {
  if (event.type == SDL_CONTROLLERBUTTONDOWN || event.type == SDL_JOYBUTTONDOWN) {
    // A press as it happens, so that one let go before the next reading still counts.
    bool controller = event.type == SDL_CONTROLLERBUTTONDOWN;
    SDL_JoystickID id = controller ? event.cbutton.which : event.jbutton.which;
    uint8_t button = controller ? event.cbutton.button : event.jbutton.button;
    for (Device& device : sticks_) {
      // SDL can report one press both as a controller event and as a joystick event. Only the kind
      // the device was opened as counts, because the two number their buttons differently.
      if (device.id != id || (device.controller != nullptr) != controller) continue;
      uint8_t first = controller ? uint8_t(SDL_CONTROLLER_BUTTON_A) : 0;
      uint8_t second = controller ? uint8_t(SDL_CONTROLLER_BUTTON_B) : 1;
      device.pressed1 = device.pressed1 || button == first;
      device.pressed2 = device.pressed2 || button == second;
    }
  } else if (event.type == SDL_JOYDEVICEADDED) {
    openWaitingDevices();
  } else if (event.type == SDL_JOYDEVICEREMOVED) {
    for (Device& device : sticks_) {
      if (device.id == event.jdevice.which) close(device);
    }
    // The place just freed can go to a device that found both taken when it was plugged in.
    openWaitingDevices();
  }
}

// stick indexes sticks_ directly, so it must be 0 or 1.
StickReading Gamepads::takeReading(int stick) {
  Device& device = sticks_[stick];
  StickReading reading;
  if (device.controller != nullptr) {
    reading.attached = true;
    reading.x = positionOfAxis(SDL_GameControllerGetAxis(device.controller, SDL_CONTROLLER_AXIS_LEFTX));
    reading.y = positionOfAxis(SDL_GameControllerGetAxis(device.controller, SDL_CONTROLLER_AXIS_LEFTY));
    reading.button1 = SDL_GameControllerGetButton(device.controller, SDL_CONTROLLER_BUTTON_A) != 0;
    reading.button2 = SDL_GameControllerGetButton(device.controller, SDL_CONTROLLER_BUTTON_B) != 0;
  } else if (device.joystick != nullptr) {
    reading.attached = true;
    reading.x = positionOfAxis(SDL_JoystickGetAxis(device.joystick, 0));
    reading.y = positionOfAxis(SDL_JoystickGetAxis(device.joystick, 1));
    reading.button1 = SDL_JoystickGetButton(device.joystick, 0) != 0;
    reading.button2 = SDL_JoystickGetButton(device.joystick, 1) != 0;
  }
  reading.button1 = reading.button1 || (reading.attached && device.pressed1);
  reading.button2 = reading.button2 || (reading.attached && device.pressed2);
  device.pressed1 = false;
  device.pressed2 = false;
  return reading;
}

void Gamepads::openWaitingDevices() {
  for (int index = 0; index < SDL_NumJoysticks(); ++index) {
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
    // A free place also has id -1, so a negative id must not get as far as being matched or
    // stored.
    if (id < 0 || holds(id)) continue;
    Device* free = nullptr;
    for (Device& device : sticks_) {
      if (device.id < 0) {
        free = &device;
        break;
      }
    }
    if (free == nullptr) return;
    if (SDL_IsGameController(index)) free->controller = SDL_GameControllerOpen(index);
    // Also the second try for a controller that would not open as one. If this fails too, id stays
    // -1 and the place is free for the next index.
    if (free->controller == nullptr) free->joystick = SDL_JoystickOpen(index);
    if (free->controller != nullptr || free->joystick != nullptr) free->id = id;
  }
}

bool Gamepads::holds(SDL_JoystickID id) const {
  for (const Device& device : sticks_) {
    if (device.id == id) return true;
  }
  return false;
}

void Gamepads::close(Device& device) {
  if (device.controller != nullptr) SDL_GameControllerClose(device.controller);
  if (device.joystick != nullptr) SDL_JoystickClose(device.joystick);
  // The reset frees the place and drops latched presses, so the next device does not inherit them.
  device = Device{};
}

}  // namespace pc
