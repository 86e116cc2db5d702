/*
 * Drives an X display for tests through one Xlib connection that the constructor opens and the
 * destructor closes. When the connection fails, each public call does nothing or gives an empty or
 * false result. A test looks up a window id by title, then passes that id to the calls that read
 * the window's pixels, act on it or feed it input. Input goes through XTest, so it depends on the
 * server's pointer position and focus. Most acting calls end in XSync, so the server has handled
 * their requests by the time they return.
 */
#include "tests/hosts/live/XClient.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>

#include <fstream>

namespace hosttest {

namespace {

// The lowest set bit of a colour mask, so a component can be shifted down to 0..255.
int shiftOf(unsigned long mask) {
  int shift = 0;
  // A zero mask has no set bit to stop at, so without the first test the loop would never end. For
  // 0xFF00 it shifts eight times and gives 8.
  while (mask != 0 && (mask & 1) == 0) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

// Errors of requests on windows that have just gone are expected; Xlib's default
// handler would end the test process.
int ignoreError(Display*, XErrorEvent*) { return 0; }

}  // namespace

XClient::XClient(const std::string& displayName) {
  display_ = XOpenDisplay(displayName.c_str());
  // Xlib keeps one error handler for the whole process, so this covers other connections too and
  // outlasts this object.
  XSetErrorHandler(ignoreError);
}

XClient::~XClient() {
  if (display_ != nullptr) XCloseDisplay(display_);
}

std::optional<unsigned long> XClient::findWindow(const std::string& title) {
  if (display_ == nullptr) return std::nullopt;
  return findBelow(DefaultRootWindow(display_), title);
}

// Searches depth first, testing each child before its own subtree, and stops at the first match. A
// window that goes away during the walk fails its query and counts as having no match below it.
std::optional<unsigned long> XClient::findBelow(unsigned long parentWindow, const std::string& title) {
  Window rootReturn;
  Window parent;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display_, parentWindow, &rootReturn, &parent, &children, &count) == 0) return std::nullopt;
  std::optional<unsigned long> found;
  for (unsigned int i = 0; i < count && !found; ++i) {
    char* name = nullptr;
    if (XFetchName(display_, children[i], &name) != 0 && name != nullptr) {
      XWindowAttributes attributes;
      // IsViewable requires the ancestors to be mapped as well. A window with the right title that
      // is still hidden is passed over and the search goes on.
      if (title == name && XGetWindowAttributes(display_, children[i], &attributes) != 0 &&
          attributes.map_state == IsViewable) {
        found = children[i];
      }
      XFree(name);
    }
    // A window manager puts the client's window into a frame of its own.
    if (!found) found = findBelow(children[i], title);
  }
  if (children != nullptr) XFree(children);
  return found;
}

bool XClient::windowManagerRunning() {
  if (display_ == nullptr) return false;
  // True asks only for an existing atom: None means that nobody on this server has ever named it.
  Atom check = XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  // The call also succeeds when the root window lacks the property, with zero items, hence the
  // count test.
  bool running = XGetWindowProperty(display_, DefaultRootWindow(display_), check, 0, 1, False, AnyPropertyType, &type,
                                    &format, &items, &after, &data) == Success &&
                 items == 1;
  if (data != nullptr) XFree(data);
  return running;
}

std::optional<WindowPicture> XClient::picture(unsigned long window) {
  if (display_ == nullptr) return std::nullopt;
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display_, window, &attributes) == 0) return std::nullopt;
  XImage* image =
      XGetImage(display_, window, 0, 0, unsigned(attributes.width), unsigned(attributes.height), AllPlanes, ZPixmap);
  // No image comes back if the window has been unmapped, has shrunk since its size was read, or
  // reaches off the screen.
  if (image == nullptr) return std::nullopt;
  WindowPicture picture;
  picture.width = attributes.width;
  picture.height = attributes.height;
  picture.pixels.resize(size_t(picture.width) * picture.height);
  int redShift = shiftOf(image->red_mask);
  int greenShift = shiftOf(image->green_mask);
  int blueShift = shiftOf(image->blue_mask);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      unsigned long pixel = XGetPixel(image, x, y);
      uint32_t red = uint32_t((pixel & image->red_mask) >> redShift) & 0xFF;
      uint32_t green = uint32_t((pixel & image->green_mask) >> greenShift) & 0xFF;
      uint32_t blue = uint32_t((pixel & image->blue_mask) >> blueShift) & 0xFF;
      // Whatever the visual's channel order, the result is 0xRRGGBB: red 0x12, green 0x34 and blue
      // 0x56 become 0x123456.
      picture.pixels[size_t(y) * picture.width + x] = red << 16 | green << 8 | blue;
    }
  }
  XDestroyImage(image);
  return picture;
}

void XClient::requestClose(unsigned long window) {
  if (display_ == nullptr) return;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = long(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the event to the client that created the window.
  XSendEvent(display_, window, False, NoEventMask, &event);
  XFlush(display_);
}

void XClient::click(unsigned long window, unsigned int button, int x, int y) {
  if (display_ == nullptr) return;
  // The button events carry no position, so the pointer has to be there first.
  movePointer(window, x, y);
  XTestFakeButtonEvent(display_, button, True, CurrentTime);
  XTestFakeButtonEvent(display_, button, False, CurrentTime);
  XSync(display_, False);
}

void XClient::killClient(unsigned long window) {
  if (display_ == nullptr) return;
  XKillClient(display_, window);
  XSync(display_, False);
}

void XClient::resize(unsigned long window, int width, int height) {
  if (display_ == nullptr) return;
  XResizeWindow(display_, window, unsigned(width), unsigned(height));
  XSync(display_, False);
}

void XClient::destroyWindow(unsigned long window) {
  if (display_ == nullptr) return;
  XDestroyWindow(display_, window);
  XSync(display_, False);
}

void savePicture(const WindowPicture& picture, const std::string& path) {
  std::ofstream file(path, std::ios::binary);
  file << "P6\n" << picture.width << " " << picture.height << "\n255\n";
  for (uint32_t pixel : picture.pixels) {
    // Each cast keeps the low byte: 0x123456 is written as 12, 34, 56.
    char rgb[3] = {char(pixel >> 16), char(pixel >> 8), char(pixel)};
    file.write(rgb, 3);
  }
}

void XClient::pressKeys(unsigned long window, const std::vector<std::string>& keyNames) {
  if (display_ == nullptr) return;
  // XTest keys go to whichever window has the focus, so it must be set before the first press.
  XSetInputFocus(display_, window, RevertToParent, CurrentTime);
  XSync(display_, False);
  for (const std::string& name : keyNames) {
    XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, XStringToKeysym(name.c_str())), True, CurrentTime);
  }
  // For Control_L, F6 the releases are F6, then Control_L, so the modifier is held throughout F6.
  for (auto name = keyNames.rbegin(); name != keyNames.rend(); ++name) {
    XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, XStringToKeysym(name->c_str())), False, CurrentTime);
  }
  XSync(display_, False);
}

void XClient::movePointer(unsigned long window, int x, int y) {
  if (display_ == nullptr) return;
  int rootX = 0;
  int rootY = 0;
  Window child = 0;
  XTranslateCoordinates(display_, window, DefaultRootWindow(display_), x, y, &rootX, &rootY, &child);
  // Fake motion takes root coordinates, hence the translation; -1 means the screen the pointer is
  // on.
  XTestFakeMotionEvent(display_, -1, rootX, rootY, CurrentTime);
  XSync(display_, False);
}

std::optional<bool> XClient::pointerVisible() {
  if (display_ == nullptr) return std::nullopt;
  XFixesCursorImage* image = XFixesGetCursorImage(display_);
  if (image == nullptr) return std::nullopt;
  bool visible = false;
  // The top byte of each cursor pixel is its alpha, so one nonzero alpha makes the cursor visible.
  for (size_t i = 0; i < size_t(image->width) * image->height; ++i) visible = visible || (image->pixels[i] >> 24) != 0;
  XFree(image);
  return visible;
}

}  // namespace hosttest
