/*
 * Injects keyboard and mouse input over an X connection of its own, which is kept only if the
 * server offers XTest. Keys carry no window, so focus comes before chord; click likewise acts
 * where movePointer left the pointer. Each call waits for the server before it returns, which
 * keeps such sequences in order even when another connection acts in between.
 */
#include "tests/hosts/live/XInput.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace hosttest {

XInput::XInput(const std::string& displayName) {
  display_ = XOpenDisplay(displayName.c_str());
  int eventBase = 0;
  int errorBase = 0;
  int major = 0;
  int minor = 0;
  if (display_ != nullptr && !XTestQueryExtension(display_, &eventBase, &errorBase, &major, &minor)) {
    XCloseDisplay(display_);
    // Null makes ready() false, turns the other methods into no-ops and keeps the destructor from
    // closing the connection again.
    display_ = nullptr;
  }
}

XInput::~XInput() {
  if (display_ != nullptr) XCloseDisplay(display_);
}

void XInput::focus(unsigned long window) {
  if (display_ == nullptr) return;
  XSetInputFocus(display_, window, RevertToParent, CurrentTime);
  XSync(display_, False);
}

void XInput::chord(const std::vector<std::string>& keyNames) {
  if (display_ == nullptr) return;
  auto codeOf = [&](const std::string& name) { return XKeysymToKeycode(display_, XStringToKeysym(name.c_str())); };
  for (const std::string& name : keyNames) XTestFakeKeyEvent(display_, codeOf(name), True, CurrentTime);
  for (auto name = keyNames.rbegin(); name != keyNames.rend(); ++name) {
    XTestFakeKeyEvent(display_, codeOf(*name), False, CurrentTime);
  }
  XSync(display_, False);
}

void XInput::movePointer(unsigned long window, int x, int y) {
  if (display_ == nullptr) return;
  int rootX = 0;
  int rootY = 0;
  Window child = 0;
  XTranslateCoordinates(display_, window, DefaultRootWindow(display_), x, y, &rootX, &rootY, &child);
  // The motion is absolute on the default screen, whose root the point was translated to.
  XTestFakeMotionEvent(display_, DefaultScreen(display_), rootX, rootY, CurrentTime);
  XSync(display_, False);
}

void XInput::click(unsigned int button) {
  if (display_ == nullptr) return;
  XTestFakeButtonEvent(display_, button, True, CurrentTime);
  XTestFakeButtonEvent(display_, button, False, CurrentTime);
  XSync(display_, False);
}

}  // namespace hosttest
