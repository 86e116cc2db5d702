/*
 * Opens a resizable SDL window and composes each picture, with the on-screen display over it,
 * straight into the window's surface. A show works out the picture's rectangle, decides whether
 * the bars must be painted too, composes, presents, and then records what it drew; needsRedraw and
 * the next show compare against that record. Events come in through handle, which marks the window
 * for redrawing and turns the mouse into stick state for takeMouseStick. The size of the picture
 * last shown also serves to map the mouse, so drawing and input share it.
 */
#include "hosts/window/Window.hpp"

#include <SDL_syswm.h>

#include <algorithm>

#include "hosts/window/DisplayWatch.hpp"
#include "hosts/window/OnScreenDrawing.hpp"

namespace pc {

namespace {

// The window at start: the 4:3 picture at the largest whole multiple of 320x240 that
// takes at most 85% of the desktop, at least 640x480.
void startSize(int& width, int& height) {
  // Stands only when SDL cannot tell the desktop's bounds, which gives 960x720.
  int factor = 3;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    // With a usable area of 1920x1040 the limits are 1632 and 884: factor 3 (960x720) fits, factor
    // 4 would need 960 rows, so 3 stays.
    factor = 1;
    while ((factor + 1) * 320 <= usable.w * 85 / 100 && (factor + 1) * 240 <= usable.h * 85 / 100) ++factor;
    factor = std::max(factor, 2);
  }
  width = factor * 320;
  height = factor * 240;
}

}  // namespace

std::unique_ptr<Window> Window::open(const std::string& title, PictureScale scale, std::string& error) {
  int width;
  int height;
  startSize(width, height);
  SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                        SDL_WINDOW_RESIZABLE);
  if (window == nullptr) {
    error = SDL_GetError();
    return nullptr;
  }
  SDL_SetWindowMinimumSize(window, 320, 240);
  // Asked for here so that a window without a surface is refused with SDL's reason; show would
  // just return without drawing.
  if (SDL_GetWindowSurface(window) == nullptr) {
    error = SDL_GetError();
    SDL_DestroyWindow(window);
    return nullptr;
  }
  // The constructor is private, so std::make_unique could not call it.
  return std::unique_ptr<Window>(new Window(window, scale));
}

Window::Window(SDL_Window* window, PictureScale scale) : window_(window), scale_(scale) {
  SDL_SysWMinfo info;
  // SDL reads the version from info before it fills the rest, so this has to come before
  // SDL_GetWindowWMInfo.
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window_, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
    eventDescriptor_ = ConnectionNumber(info.info.x11.display);
    x11Window_ = info.info.x11.window;
    watchX11Window(info.info.x11.display, x11Window_);
    // The window's own X events, to see it destroyed by another client.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  }
}

// Either sign is enough: a DestroyNotify that handle has seen, or the display watch. An x11Window_
// of 0 means that no window was given to the watch, so it is not asked.
bool Window::destroyedElsewhere() const { return destroyed_ || (x11Window_ != 0 && watchedWindowGone()); }

Window::~Window() {
  SDL_DestroyWindow(window_);
  if (x11Window_ != 0) settleX11Display();
}

void Window::show(const Machine& machine) {
  renderScreen(machine, image_);
  show(image_);
}

void Window::show(const ScreenImage& image) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  // Leaves before anything is recorded, so a redraw that was due stays due.
  if (surface == nullptr) return;
  // Kept for pictureRect, which maps mouse positions by the picture last shown.
  sourceWidth_ = image.width;
  sourceHeight_ = image.height;
  PictureRect picture = pictureRectFor(scale_, surface->w, surface->h, image.width, image.height);
  // Whole numbers give the text picture another rectangle than mode 13h's.
  bool whole = needsRedraw_ || surface != drawnSurface_ || surface->w != drawnWidth_ || surface->h != drawnHeight_ ||
               picture != drawnPicture_;
  // compose writes only inside the picture's rectangle, so remains of an older layout would stay
  // in the bars without this fill. The whole window is then presented below, not just the
  // rectangle.
  if (whole) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  SDL_Rect target{picture.x, picture.y, picture.width, picture.height};
  // compose writes 32-bit 0xRRGGBB pixels, so it may write into the surface directly only when the
  // surface's masks are exactly those.
  bool ownFormat = surface->format->BytesPerPixel == 4 && surface->format->Rmask == 0x00FF0000 &&
                   surface->format->Gmask == 0x0000FF00 && surface->format->Bmask == 0x000000FF;
  if (ownFormat) {
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    compose(image, picture, static_cast<uint32_t*>(surface->pixels), surface->pitch);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  } else {
    // A frame buffer of another layout: the picture is composed apart, and SDL converts
    // it as it copies it.
    staging_.resize(size_t(picture.width) * picture.height);
    compose(image, {0, 0, picture.width, picture.height}, staging_.data(), picture.width * int(sizeof(uint32_t)));
    // The surface borrows staging_'s memory without copying it: staging_ must not be resized until
    // the source is freed, and freeing it leaves the vector's pixels alone.
    SDL_Surface* source =
        SDL_CreateRGBSurfaceWithFormatFrom(staging_.data(), picture.width, picture.height, 32,
                                           picture.width * int(sizeof(uint32_t)), SDL_PIXELFORMAT_RGB888);
    if (source == nullptr) return;
    SDL_BlitSurface(source, nullptr, surface, &target);
    SDL_FreeSurface(source);
  }
  if (whole) {
    SDL_UpdateWindowSurface(window_);
  } else {
    SDL_UpdateWindowSurfaceRects(window_, &target, 1);
  }
  drawnSurface_ = surface;
  drawnWidth_ = surface->w;
  drawnHeight_ = surface->h;
  // A new rectangle can slide under or away from a pointer that has not moved, so its visibility
  // is worked out again.
  if (picture != drawnPicture_) {
    drawnPicture_ = picture;
    updatePointer();
  }
  needsRedraw_ = false;
}

// The picture goes first because the display's boxes darken the pixels they stand on. One reading
// of the clock serves both the drawing and the remembered state; with two, a change between them
// would be recorded as drawn and needsRedraw would miss it.
void Window::compose(const ScreenImage& image, const PictureRect& picture, uint32_t* frame, int pitchBytes) {
  scaler_.scale(image, picture, frame, pitchBytes);
  if (osd_ == nullptr) return;
  auto now = OnScreenDisplay::Clock::now();
  drawOnScreenDisplay(*osd_, now, picture, frame, pitchBytes);
  drawnOsdState_ = osd_->stateAt(now);
}

bool Window::needsRedraw() const {
  return needsRedraw_ || (osd_ != nullptr && osd_->stateAt(OnScreenDisplay::Clock::now()) != drawnOsdState_);
}

void Window::setTitle(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }

void Window::toggleFullscreen() {
  // SDL_WINDOW_FULLSCREEN_DESKTOP contains the plain fullscreen bit, so this test is true for
  // either kind of fullscreen.
  bool fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  needsRedraw_ = true;
}

bool Window::handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_SYSWMEVENT: {
      const SDL_SysWMmsg* message = event.syswm.msg;
      // msg.x11 is the valid member of the message's union only for the X11 subsystem, so this
      // check precedes reading it.
      if (message == nullptr || message->subsystem != SDL_SYSWM_X11) return false;
      const XEvent& x = message->msg.x11.event;
      if (x.type != DestroyNotify || x.xdestroywindow.window != x11Window_) return false;
      destroyed_ = true;
      return true;
    }
    case SDL_WINDOWEVENT:
      if (event.window.windowID != id()) return false;
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
          event.window.event == SDL_WINDOWEVENT_RESTORED) {
        needsRedraw_ = true;
      }
      // SDL reports the pointer's way out as a move to the window's edge, just before it
      // says the pointer left: the stick stays where the pointer was last inside.
      if (event.window.event == SDL_WINDOWEVENT_LEAVE) {
        mouse_.x = beforeLastMove_.x;
        mouse_.y = beforeLastMove_.y;
        pointer_.reset();
        pointerInside_ = false;
      }
      if (event.window.event == SDL_WINDOWEVENT_ENTER) pointerInside_ = true;
      // Runs for each event of this window, since a resize moves the picture and entering or
      // leaving changes pointerInside_.
      updatePointer();
      return true;
    case SDL_MOUSEMOTION: {
      if (event.motion.windowID != id()) return false;
      beforeLastMove_ = {mouse_.x, mouse_.y};
      PicturePosition at = positionOnPicture(pictureRect(), event.motion.x, event.motion.y);
      mouse_.x = at.x;
      mouse_.y = at.y;
      pointer_ = placeOnPicture(pictureRect(), event.motion.x, event.motion.y);
      pointerInside_ = true;
      pointerX_ = event.motion.x;
      pointerY_ = event.motion.y;
      updatePointer();
      return true;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (event.button.windowID != id()) return false;
      bool held = event.type == SDL_MOUSEBUTTONDOWN;
      if (event.button.button == SDL_BUTTON_LEFT) {
        mouse_.button1 = held;
        // Latched until takeMouseStick, so that a click pressed and released between two calls is
        // not lost.
        pressed1_ = pressed1_ || held;
      }
      if (event.button.button == SDL_BUTTON_RIGHT) {
        mouse_.button2 = held;
        pressed2_ = pressed2_ || held;
      }
      return true;
    }
    default: return false;
  }
}

// A quick click leaves mouse_.button1 false but pressed1_ true: this call reports the button held,
// and the next one reports it released.
StickReading Window::takeMouseStick() {
  StickReading reading = mouse_;
  reading.button1 = reading.button1 || pressed1_;
  reading.button2 = reading.button2 || pressed2_;
  pressed1_ = false;
  pressed2_ = false;
  return reading;
}

int Window::refreshRate() const {
  SDL_DisplayMode mode;
  if (SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0) return mode.refresh_rate;
  return 60;
}

// Measured in window coordinates, the units of SDL's mouse events, while show measures the
// surface. Before the first show the source counts as 320x200.
PictureRect Window::pictureRect() const {
  int width;
  int height;
  SDL_GetWindowSize(window_, &width, &height);
  return pictureRectFor(scale_, width, height, sourceWidth_, sourceHeight_);
}

void Window::showPointerOverPicture(bool shown) {
  if (pointerWanted_ == shown) return;
  pointerWanted_ = shown;
  updatePointer();
}

void Window::updatePointer() {
  PictureRect picture = pictureRect();
  // The far edges are exclusive: a picture at x 160 that is 960 wide covers pointer positions 160
  // to 1119.
  bool overPicture = pointerInside_ && pointerX_ >= picture.x && pointerX_ < picture.x + picture.width &&
                     pointerY_ >= picture.y && pointerY_ < picture.y + picture.height;
  bool shown = pointerWanted_ || !overPicture;
  if (shown == pointerShown_) return;
  SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
  pointerShown_ = shown;
}

}  // namespace pc
