/*
 * Opens an SDL window at a fixed scale and blits each picture handed to it onto the window's
 * surface, keeping no copy. A close event sets closed_ and hides the window, after which show does
 * nothing; the window itself lives until the destructor.
 */
#include "hosts/window/ImageWindow.hpp"

#include <algorithm>

namespace pc {

std::unique_ptr<ImageWindow> ImageWindow::open(const std::string& title, int width, int height, std::string& error) {
  int scale = 1;
  // At the desktop's right edge, where it covers the least of a centred demo window.
  int x = SDL_WINDOWPOS_UNDEFINED;
  int y = SDL_WINDOWPOS_UNDEFINED;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    // On a usable area of 1920 by 1040, a picture up to 480 wide and 468 high is doubled.
    if (2 * width <= usable.w / 2 && 2 * height <= usable.h * 9 / 10) scale = 2;
    x = std::max(usable.x, usable.x + usable.w - width * scale);
    y = usable.y;
  }
  SDL_Window* window = SDL_CreateWindow(title.c_str(), x, y, width * scale, height * scale, 0);
  if (window == nullptr) {
    error = SDL_GetError();
    return nullptr;
  }
  return std::unique_ptr<ImageWindow>(new ImageWindow(window, scale));
}

ImageWindow::~ImageWindow() { SDL_DestroyWindow(window_); }

void ImageWindow::show(const ScreenImage& image) {
  if (closed_) return;
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) return;
  // Wraps the image's own pixels without copying them; the const_cast holds because the blit only
  // reads its source.
  SDL_Surface* source =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<Rgb32*>(image.pixels.data()), image.width, image.height, 32,
                                         image.width * int(sizeof(Rgb32)), SDL_PIXELFORMAT_ARGB8888);
  if (source == nullptr) return;
  SDL_Rect target{0, 0, image.width * scale_, image.height * scale_};
  SDL_BlitScaled(source, nullptr, surface, &target);
  SDL_FreeSurface(source);
  SDL_UpdateWindowSurface(window_);
}

bool ImageWindow::handle(const SDL_Event& event) {
  if (event.type != SDL_WINDOWEVENT || event.window.windowID != id()) {
    // Keys typed into this window are claimed but not acted on.
    return (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) && event.key.windowID == id();
  }
  if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
    closed_ = true;
    SDL_HideWindow(window_);
  }
  return true;
}

}  // namespace pc
