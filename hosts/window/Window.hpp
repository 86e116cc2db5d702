#pragma once
// The window that shows the machine's picture: titled with the demo's name, the picture
// in the monitor's 4:3 shape scaled sharply (nearest neighbour) to the largest size the
// window holds, or by whole numbers (PictureLayout.hpp), resizable, and fullscreen on
// request. It also follows the mouse, which serves as joystick A while no game
// controller is: its position over the picture is the stick (held where it was when the
// pointer leaves), its left and right buttons are buttons 1 and 2. The pointer is
// hidden over the picture unless the host says that the demo uses it as the stick; over
// the bars and outside the window it is the desktop's.
//
// Drawing goes straight into SDL's window surface (on X11 a shared-memory image, with
// SDL_FRAMEBUFFER_ACCELERATION=0 as the host sets it), scaled by the host's own sharp
// scaler: without a graphics card that is the cheapest path, where SDL's renderers
// would scale pixel by pixel or run on a CPU emulation of OpenGL. Only the picture's
// rectangle is drawn and sent each frame; the bars are drawn when the layout changes.
//
// Over the picture it draws the on-screen display it is given (OnScreenDisplay.hpp),
// into its own frame after the picture is scaled there, so it is nowhere else.

#include <SDL.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hosts/common/PictureLayout.hpp"
#include "hosts/common/PictureOutput.hpp"
#include "hosts/common/PictureScaler.hpp"
#include "hosts/common/ScreenImage.hpp"
#include "hosts/common/StickReading.hpp"
#include "hosts/window/OnScreenDisplay.hpp"

namespace pc {

class Window : public PictureOutput {
 public:
  // SDL's video subsystem must be up. None, with the reason in error, when no window
  // can be made.
  static std::unique_ptr<Window> open(const std::string& title, PictureScale scale, std::string& error);
  ~Window() override;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // The machine's screen, text or graphics, as the monitor shows it.
  void show(const Machine& machine) override;
  void show(const ScreenImage& image);
  // Whether the window needs drawing again although the picture has not changed
  // (uncovered, resized, switched to or from fullscreen).
  bool needsRedraw() const override;
  // What to draw over the picture (nullptr: nothing); it must outlive the window.
  void setOnScreenDisplay(const OnScreenDisplay* osd) { osd_ = osd; }
  void toggleFullscreen();
  void setTitle(const std::string& title);
  // Whether the pointer shows over the picture (the demo reads the mouse as its stick).
  void showPointerOverPicture(bool shown);

  // Window events and mouse moves and clicks; true if the event belonged to the window.
  bool handle(const SDL_Event& event);
  // The mouse as joystick A, with the clicks since the last call.
  StickReading takeMouseStick();
  // Where the pointer is over the picture (placeOnPicture), if it is.
  std::optional<PicturePosition> pointerOnPicture() const { return pointer_; }
  // The display's refresh rate in frames a second (60 when it does not say).
  int refreshRate() const;
  // The descriptor of the connection to the display, to wait on for its events; -1
  // where SDL does not tell it.
  int eventDescriptor() const { return eventDescriptor_; }
  // Whether another client destroyed the window (on X11; see DisplayWatch.hpp).
  bool destroyedElsewhere() const;

 private:
  Window(SDL_Window* window, PictureScale scale);
  // SDL's number of the window, which its events carry.
  uint32_t id() const { return SDL_GetWindowID(window_); }
  PictureRect pictureRect() const;
  // The pointer hidden or shown as it stands now.
  void updatePointer();
  // The picture and the on-screen display into a frame that holds the picture rectangle.
  void compose(const ScreenImage& image, const PictureRect& picture, uint32_t* frame, int pitchBytes);

  SDL_Window* window_;
  std::optional<PicturePosition> pointer_;
  PictureScale scale_;
  ScreenImage image_;
  int sourceWidth_ = 320;  // of the picture last shown
  int sourceHeight_ = 200;
  PictureRect drawnPicture_;
  PictureScaler scaler_;
  std::vector<uint32_t> staging_;  // the picture for a frame buffer of another layout
  const OnScreenDisplay* osd_ = nullptr;
  uint64_t drawnOsdState_ = 0;
  SDL_Surface* drawnSurface_ = nullptr;  // the surface whose bars are drawn
  int drawnWidth_ = 0;
  int drawnHeight_ = 0;
  bool needsRedraw_ = true;
  int eventDescriptor_ = -1;
  unsigned long x11Window_ = 0;
  bool destroyed_ = false;
  StickReading mouse_{true};
  PicturePosition beforeLastMove_;  // the stick's place before the last move
  bool pressed1_ = false;           // since the last takeMouseStick
  bool pressed2_ = false;
  bool pointerWanted_ = false;  // over the picture
  bool pointerShown_ = true;
  bool pointerInside_ = false;  // the window
  int pointerX_ = 0;
  int pointerY_ = 0;
};

}  // namespace pc
