#include "hosts/window/DisplayWatch.hpp"

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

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
// Windows that errors said were gone before the demo's window was known: another
// client can destroy it as soon as it is mapped, while SDL still sets it up.
std::vector<unsigned long> goneBeforeWatched;

int onError(Display* display, XErrorEvent* error) {
  bool aboutAWindow = error->error_code == BadWindow || error->error_code == BadDrawable;
  if (aboutAWindow && watchedWindow == 0) {
    goneBeforeWatched.push_back(error->resourceid);
    return 0;
  }
  if (aboutAWindow && error->resourceid == watchedWindow) {
    windowGone = true;
    return 0;
  }
  // With the window gone, what was made for it fails too (a graphics context that
  // could not be made cannot be freed).
  bool goneBefore = windowGone || !goneBeforeWatched.empty();
  if (goneBefore && (aboutAWindow || error->error_code == BadGC || error->error_code == BadPixmap)) return 0;
  return previousErrorHandler != nullptr ? previousErrorHandler(display, error) : 0;
}

std::function<std::string()> finishFirst;
bool connectionLost = false;

void tell(const std::string& line) {
  ssize_t ignored = ::write(STDERR_FILENO, line.data(), line.size());
  (void)ignored;
}

// Xlib ends the process if this returns; it does not. It runs on the thread whose Xlib
// call found the connection gone, as ordinary code (not in a signal handler); should
// anything that it finishes reach Xlib again, the second call ends at once.
int onConnectionLost(Display*) {
  if (connectionLost) _exit(lostDisplayStatus);
  connectionLost = true;
  std::string outcome = finishFirst ? finishFirst() : "";
  if (beforeLostExit != nullptr) beforeLostExit();
  tell(lostMessage);
  if (!outcome.empty()) tell(outcome + "\n");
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

void finishBeforeLosingDisplay(std::function<std::string()> finish) { finishFirst = std::move(finish); }

void watchX11Window(Display* display, unsigned long window) {
  if (syncDisplay == nullptr) return;
  watchedDisplay = display;
  watchedWindow = window;
  windowGone = std::find(goneBeforeWatched.begin(), goneBeforeWatched.end(), window) != goneBeforeWatched.end();
  goneBeforeWatched.clear();
}

bool watchedWindowGone() { return windowGone; }

void settleX11Display() {
  if (watchedDisplay != nullptr) syncDisplay(watchedDisplay, False);
}

}  // namespace pc
