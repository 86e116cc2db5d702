#pragma once
// Input that reaches a window as a user's does: through the X server's XTest
// extension, as `xdotool key` and `xdotool mousemove` give it, so the server routes it
// to the focused window and the pointer really moves.

#include <string>
#include <vector>

using Display = struct _XDisplay;

namespace hosttest {

class XInput {
 public:
  explicit XInput(const std::string& displayName);
  ~XInput();
  XInput(const XInput&) = delete;
  XInput& operator=(const XInput&) = delete;

  // Whether the display has the XTest extension.
  bool ready() const { return display_ != nullptr; }
  // Gives the window the keyboard's focus.
  void focus(unsigned long window);
  // Presses the keys in order (modifiers first, such as {"Control_L", "F6"}) and
  // releases them in the reverse order.
  void chord(const std::vector<std::string>& keyNames);
  void key(const std::string& keyName) { chord({keyName}); }
  // Moves the pointer to a point of the window.
  void movePointer(unsigned long window, int x, int y);
  // Presses and releases a mouse button (1 left, 3 right) where the pointer is.
  void click(unsigned int button);

 private:
  Display* display_ = nullptr;
};

}  // namespace hosttest
