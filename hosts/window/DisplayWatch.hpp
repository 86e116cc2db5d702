#pragma once
// What becomes of the run when the X display goes away under the window. Left to
// itself, Xlib ends the process with exit(1) and a message of its own when the
// connection to the server is lost, and prints and exits likewise on a protocol error
// about a window that another client destroyed; the terminal would stay raw. With the
// watch in place:
// - a lost connection (the server ended, the demo's client killed as xkill does, an
//   ssh -X link dropped) calls the host's beforeExit (which gives the terminal back),
//   prints "NAME: lost the connection to the display" and ends the process with
//   lostDisplayStatus, which no demo uses;
// - before that, what must not be lost is finished (a recording: see
//   finishBeforeLosingDisplay), and what became of it is told after that line;
// - the demo's window destroyed by another client (BadWindow, BadDrawable about it,
//   also before the window is known: it can be destroyed while SDL sets it up) is
//   only noted: the host then ends the run as if the window were closed.

#include <functional>
#include <string>

using Display = struct _XDisplay;

namespace pc {

inline constexpr int lostDisplayStatus = 3;

// Puts the handlers in, once SDL's video has loaded Xlib (nothing happens where it
// has not: another video driver). beforeExit runs when the connection is lost, just
// before the process ends (it gives the terminal back).
void watchX11Display(const std::string& demoName, void (*beforeExit)());
// What to finish when the connection is lost, before the process ends: it must not
// touch the display. It returns a line to tell after the message, or nothing.
void finishBeforeLosingDisplay(std::function<std::string()> finish);
// The display and the window of the demo, for the handlers.
void watchX11Window(Display* display, unsigned long window);
// Whether an error has said that the watched window is gone.
bool watchedWindowGone();
// Waits until the server has answered every request sent so far, so that the errors
// they cause meet the watch's handler (and not the one SDL puts back as it closes the
// display).
void settleX11Display();

}  // namespace pc
