/*
 * Shows the machine's picture in an SDL window and turns the mouse over it into a stick position
 * and two buttons. open() creates the window and its renderer, and show() uploads an image to a
 * texture and scales it into the picture rectangle. handle() takes the events of this window,
 * updating mouse_ or setting needsRedraw_, which stays set until show() has presented a frame.
 */
#include "Window.hpp"

#include <algorithm>

namespace pc {

namespace {

// The window at start: the 4:3 picture at the largest whole multiple of 320x240 that
// takes at most 85% of the desktop, at least 640x480.
void startSize(int& width, int& height) {
  // Used when the desktop size cannot be read: 960x720.
  int factor = 3;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    // A usable area of 1920x1080 allows 1632x918. Factor 3 needs 960x720 and fits, factor 4 needs
    // 960 rows and does not, so the window opens at 960x720.
    factor = 1;
    while ((factor + 1) * 320 <= usable.w * 85 / 100 && (factor + 1) * 240 <= usable.h * 85 / 100) ++factor;
    factor = std::max(factor, 2);
  }
  width = factor * 320;
  height = factor * 240;
}

}  // namespace

std::unique_ptr<Window> Window::open(const std::string& title, std::string& error) {
  int width;
  int height;
  startSize(width, height);
  SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                        height, SDL_WINDOW_RESIZABLE);
  if (window == nullptr) {
    error = SDL_GetError();
    return nullptr;
  }
  SDL_SetWindowMinimumSize(window, 320, 240);
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
  if (renderer == nullptr) {
    // The message is copied before the window is destroyed, as later SDL calls may replace it.
    error = SDL_GetError();
    SDL_DestroyWindow(window);
    return nullptr;
  }
  return std::unique_ptr<Window>(new Window(window, renderer));
}

Window::Window(SDL_Window* window, SDL_Renderer* renderer) : window_(window), renderer_(renderer) {}

Window::~Window() {
  // Destroying a renderer also frees its textures, so the texture has to go first, and the window
  // its renderer draws on goes last.
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
}

void Window::show(const ScreenImage& image) {
  // The texture is kept from frame to frame and made again only when the image size changes, as it
  // may on a mode switch.
  if (texture_ == nullptr || textureWidth_ != image.width || textureHeight_ != image.height) {
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, image.width,
                                 image.height);
    // Nothing is presented and needsRedraw_ is left alone; the null texture makes the next call
    // try again.
    if (texture_ == nullptr) return;
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    textureWidth_ = image.width;
    textureHeight_ = image.height;
  }
  SDL_UpdateTexture(texture_, nullptr, image.pixels.data(), image.width * int(sizeof(Rgb32)));
  PictureRect picture = pictureRect();
  SDL_Rect target{picture.x, picture.y, picture.width, picture.height};
  // The whole output is cleared to black, so the area around the picture holds no remains of
  // earlier frames.
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, &target);
  SDL_RenderPresent(renderer_);
  needsRedraw_ = false;
}

void Window::toggleFullscreen() {
  bool fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  needsRedraw_ = true;
}

// Returns true when the event was for this window and has been dealt with, false when the caller
// should look at it.
bool Window::handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_WINDOWEVENT:
      if (event.window.windowID != id()) return false;
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
          event.window.event == SDL_WINDOWEVENT_RESTORED) {
        needsRedraw_ = true;
      }
      return true;
    case SDL_MOUSEMOTION: {
      if (event.motion.windowID != id()) return false;
      int width;
      int height;
      // Mouse events use window coordinates, which can differ from the renderer's pixels on a
      // high-density display, so pictureRect() would not fit here.
      SDL_GetWindowSize(window_, &width, &height);
      PicturePosition at = positionOnPicture(pictureRectIn(width, height), event.motion.x, event.motion.y);
      mouse_.x = at.x;
      mouse_.y = at.y;
      return true;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (event.button.windowID != id()) return false;
      bool held = event.type == SDL_MOUSEBUTTONDOWN;
      if (event.button.button == SDL_BUTTON_LEFT) mouse_.button1 = held;
      if (event.button.button == SDL_BUTTON_RIGHT) mouse_.button2 = held;
      return true;
    }
    default:
      return false;
  }
}

int Window::refreshRate() const {
  SDL_DisplayMode mode;
  // SDL reports a rate of 0 when it is not known; 60 is the fallback for that and for a failed
  // call.
  if (SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0) return mode.refresh_rate;
  return 60;
}

PictureRect Window::pictureRect() const {
  int width;
  int height;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  return pictureRectIn(width, height);
}

}  // namespace pc
