/*
 * Empties SDL's event queue and hands each event to its taker: hotkeys to the host's list, other
 * keys and typed text to the keyboard buffer, the rest to the panel, the window or the gamepads.
 * Closing is only remembered, for closed to report.
 */
#include "hosts/window/WindowInput.hpp"

#include "hosts/common/TextInput.hpp"
#include "hosts/window/WindowKeys.hpp"
#include "machine/KeyboardBuffer.hpp"

namespace pc {

void WindowInput::take(KeyboardBuffer& keyboard, TimePoint, std::vector<Hotkey>& hotkeys) {
  // SDL_PeepEvents does not gather new events itself, so the queue is filled first.
  SDL_PumpEvents();
  SDL_Event event;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) handle(event, keyboard, hotkeys);
}

void WindowInput::addWakeDescriptors(std::vector<int>& descriptors) const {
  if (window_ != nullptr && window_->eventDescriptor() >= 0) descriptors.push_back(window_->eventDescriptor());
}

void WindowInput::handle(const SDL_Event& event, KeyboardBuffer& keyboard, std::vector<Hotkey>& hotkeys) {
  switch (event.type) {
    case SDL_QUIT: closed_ = true; break;
    case SDL_KEYDOWN: {
      if (window_ == nullptr && panel_ == nullptr) break;
      Hotkey hotkey = hotkeyOf(event.key.keysym);
      if (hotkey == Hotkey::none) {
        if (auto key = keystrokeOfKey(event.key.keysym)) keyboard.push(key->character, key->scanCode);
      } else if (hotkey == Hotkey::toggleFullscreen || event.key.repeat == 0) {
        // A held screenshot or recording key acts once.
        hotkeys.push_back(hotkey);
      }
      break;
    }
    case SDL_TEXTINPUT:
      for (const Keystroke& key : keystrokesOfText(event.text.text)) keyboard.push(key.character, key.scanCode);
      break;
    case SDL_WINDOWEVENT:
      // The panel is asked first: an event it claims goes no further, so closing the panel does
      // not set closed_.
      if (panel_ != nullptr && panel_->handle(event)) break;
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) closed_ = true;
      if (window_ != nullptr) window_->handle(event);
      break;
    default:
      gamepads_.handle(event);
      if (window_ != nullptr) window_->handle(event);
      break;
  }
}

}  // namespace pc
