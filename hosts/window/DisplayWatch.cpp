#include "hosts/window/DisplayWatch.hpp"

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <unistd.h>

namespace pc {

namespace {

using ErrorHandler = int (*)(Display*, XErrorEvent*);
using IoErrorHandler = int (*)(Display*);

std::string lostMessage;
void (*beforeLostExit)() = nullptr;
Display* watchedDisplay = nullptr;
unsigned long watchedWindow = 0;
int (*syncDisplay)(Display*, Bool) = nullptr;
ErrorHandler previousErrorHandler = nullptr;
bool windowGone = false;

int onError(Display* display, XErrorEvent* error) {
  bool aboutTheWindow =
      error->resourceid == watchedWindow && (error->error_code == BadWindow || error->error_code == BadDrawable);
  if (aboutTheWindow) {
    windowGone = true;
    return 0;
  }
  return previousErrorHandler != nullptr ? previousErrorHandler(display, error) : 0;
}

// Xlib ends the process if this returns; it does not.
int onConnectionLost(Display*) {
  if (beforeLostExit != nullptr) beforeLostExit();
  ssize_t ignored = ::write(STDERR_FILENO, lostMessage.data(), lostMessage.size());
  (void)ignored;
  _exit(lostDisplayStatus);
}

}  // namespace

void watchX11Display(const std::string& demoName, void (*beforeExit)()) {
  // Xlib is SDL's, loaded at run time: its handlers are set through the library that
  // is already there.
  void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (xlib == nullptr) return;
  auto setErrorHandler = reinterpret_cast<ErrorHandler (*)(ErrorHandler)>(dlsym(xlib, "XSetErrorHandler"));
  auto setIoErrorHandler = reinterpret_cast<IoErrorHandler (*)(IoErrorHandler)>(dlsym(xlib, "XSetIOErrorHandler"));
  syncDisplay = reinterpret_cast<int (*)(Display*, Bool)>(dlsym(xlib, "XSync"));
  if (setErrorHandler != nullptr && setIoErrorHandler != nullptr && syncDisplay != nullptr) {
    lostMessage = demoName + ": lost the connection to the display\n";
    beforeLostExit = beforeExit;
    ErrorHandler previous = setErrorHandler(onError);
    if (previous != onError) previousErrorHandler = previous;
    setIoErrorHandler(onConnectionLost);
  }
  dlclose(xlib);
}

void watchX11Window(Display* display, unsigned long window) {
  if (syncDisplay == nullptr) return;
  watchedDisplay = display;
  watchedWindow = window;
  windowGone = false;
}

bool watchedWindowGone() { return windowGone; }

void settleX11Display() {
  if (watchedDisplay != nullptr) syncDisplay(watchedDisplay, False);
}

}  // namespace pc
