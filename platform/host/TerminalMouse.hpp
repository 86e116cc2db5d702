#pragma once
// The terminal's mouse as joystick A, as the mouse is in the window: its cell over the
// picture (or over the 80x25 text screen) is the stick's position, held where it was
// last reported; the left and right buttons are buttons 1 and 2. A press is reported
// by at least one reading even when its release came in the same batch of input, so a
// click shorter than the host's input interval still reaches the game port.

#include <vector>

#include "host/PictureLayout.hpp"
#include "host/StickReading.hpp"
#include "host/TerminalPlacement.hpp"
#include "host/TerminalReports.hpp"

namespace pc {

class TerminalMouse {
 public:
  // Takes reports made over the terminal in which cells show the stick's range.
  void take(const std::vector<MouseReport>& reports, const PictureRect& cells) {
    for (const MouseReport& report : reports) {
      PicturePosition at = positionOnCells(cells, report.column, report.row);
      stick_.x = at.x;
      stick_.y = at.y;
      if (report.motion) continue;
      bool pressed = !report.released;
      if (report.button == MouseReport::Button::left) {
        stick_.button1 = pressed;
        pressed1_ = pressed1_ || pressed;
      } else if (report.button == MouseReport::Button::right) {
        stick_.button2 = pressed;
        pressed2_ = pressed2_ || pressed;
      }
    }
  }

  // The stick now, with the presses since the last reading.
  StickReading reading() {
    StickReading now = stick_;
    now.button1 = now.button1 || pressed1_;
    now.button2 = now.button2 || pressed2_;
    pressed1_ = false;
    pressed2_ = false;
    return now;
  }

 private:
  StickReading stick_{true};
  bool pressed1_ = false;
  bool pressed2_ = false;
};

}  // namespace pc
