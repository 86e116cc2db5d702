#pragma once
// What a test needs of an X display, as a window manager or a screen grabber would do
// it: find a top-level window by its title, read back what the window shows, and ask
// it to close (WM_DELETE_WINDOW).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using Display = struct _XDisplay;

namespace hosttest {

struct WindowPicture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0xRRGGBB, row after row
  uint32_t at(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

class XClient {
 public:
  // Connects to the display; connected() says whether that worked.
  explicit XClient(const std::string& displayName);
  ~XClient();
  XClient(const XClient&) = delete;
  XClient& operator=(const XClient&) = delete;

  bool connected() const { return display_ != nullptr; }
  // The mapped top-level window of that title (in its frame, under a window manager),
  // if there is one now.
  std::optional<unsigned long> findWindow(const std::string& title);
  // Whether a window manager runs on the display (it has said so on the root window).
  bool windowManagerRunning();
  std::optional<WindowPicture> picture(unsigned long window);
  // Sends WM_DELETE_WINDOW, as a window manager does when the user closes a window.
  void requestClose(unsigned long window);
  // A press and a release of the mouse button (1 left, 3 right) at once, at a point of
  // the window, through the X server's input (XTest), as `xdotool click` gives them.
  void click(unsigned long window, unsigned int button, int x, int y);
  // Ends the connection of the window's client, as xkill does.
  void killClient(unsigned long window);
  // Resizes the window, as a window manager does when the user drags its corner.
  void resize(unsigned long window, int width, int height);
  // Destroys the window, which another client made.
  void destroyWindow(unsigned long window);
  // Gives the window the input focus and presses the keys in order through the X
  // server's input (XTest, as `xdotool key` does), releasing them in the reverse
  // order: the server's own key handling (its keymap, its Ctrl+Alt+F-key console
  // switches) sees them as it would a person's.
  void pressKeys(unsigned long window, const std::vector<std::string>& keyNames);
  // Moves the pointer through the X server's input (XTest) to a point given in the
  // window's coordinates, which may lie outside it.
  void movePointer(unsigned long window, int x, int y);
  // Whether the pointer shows where it is now: its cursor, as XFixes gives the server's
  // current one, has a pixel that is not transparent.
  std::optional<bool> pointerVisible();

 private:
  std::optional<unsigned long> findBelow(unsigned long parent, const std::string& title);

  Display* display_ = nullptr;
};

// Writes the picture as a PPM file, for a person to look at after a failure.
void savePicture(const WindowPicture& picture, const std::string& path);

}  // namespace hosttest
