#pragma once
// A place where a live run shows the machine's screen: the window, mode 13h as a
// terminal picture, or the text screen in the terminal. The interactive host picks the
// one for the screen's mode and hands it the machine whenever the screen has changed
// or the place must be drawn again; a new place to show the picture is a new class
// behind this interface.

namespace pc {

class Machine;

class PictureOutput {
 public:
  virtual ~PictureOutput() = default;

  // Shows the machine's screen as it is now.
  virtual void show(const Machine& machine) = 0;
  // Whether it must be drawn again although the screen has not changed (uncovered,
  // resized, switched to or from full screen).
  virtual bool needsRedraw() const = 0;
  // Another place shows the screen from now on: clear what this one drew where the
  // other draws (the terminal picture before the text screen in the same terminal).
  virtual void leave() {}
};

}  // namespace pc
