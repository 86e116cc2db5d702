#pragma once
// A second window beside the demo's that shows a picture of the host's own (the
// inspector's), at the desktop's right edge, twice its size where that takes at most
// half the desktop's width. It takes no keys: closing it only hides it, and what it shows is drawn anew
// each time it is handed a picture.

#include <SDL.h>

#include <memory>
#include <string>

#include "hosts/common/ScreenImage.hpp"

namespace pc {

class ImageWindow {
 public:
  // SDL's video subsystem must be up. None, with the reason in error, when no window
  // can be made.
  static std::unique_ptr<ImageWindow> open(const std::string& title, int width, int height, std::string& error);
  ~ImageWindow();
  ImageWindow(const ImageWindow&) = delete;
  ImageWindow& operator=(const ImageWindow&) = delete;

  void show(const ScreenImage& image);
  // Its own events; true if the event belonged to it. Closed, it is hidden.
  bool handle(const SDL_Event& event);
  bool closed() const { return closed_; }

 private:
  ImageWindow(SDL_Window* window, int scale) : window_(window), scale_(scale) {}
  uint32_t id() const { return SDL_GetWindowID(window_); }

  SDL_Window* window_;
  int scale_;
  bool closed_ = false;
};

}  // namespace pc
