#pragma once
// The terminal's mouse as joystick A, as the mouse is in the window: its cell over the
// picture (or over the 80x25 text screen) is the stick's position, held where it was
// last reported; the left and right buttons are buttons 1 and 2. A press is held until
// the demo has had its turn to see it (a reading at a later turn of the host than the
// first that showed it), even when its release came in the same batch of input, so a
// click shorter than a poll still reaches the game port.

#include <cstdint>
#include <vector>

#include "hosts/common/PictureLayout.hpp"
#include "hosts/common/StickReading.hpp"
#include "hosts/terminal/TerminalPlacement.hpp"
#include "hosts/terminal/TerminalReports.hpp"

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
        if (pressed) press1_.press();
      } else if (report.button == MouseReport::Button::right) {
        stick_.button2 = pressed;
        if (pressed) press2_.press();
      }
    }
  }

  // The stick at the host's turn (a count that grows each time the demo calls the host),
  // with the presses that the demo has not had its turn to see yet.
  StickReading reading(uint64_t turn) {
    StickReading now = stick_;
    bool pressed1 = press1_.held(turn);
    bool pressed2 = press2_.held(turn);
    now.button1 = now.button1 || pressed1;
    now.button2 = now.button2 || pressed2;
    return now;
  }

 private:
  struct Press {
    bool pending = false;
    bool shown = false;
    uint64_t shownAt = 0;
    void press() {
      pending = true;
      shown = false;
    }
    bool held(uint64_t turn) {
      if (!pending) return false;
      if (!shown) {
        shown = true;
        shownAt = turn;
      } else if (turn > shownAt) {
        pending = false;
      }
      return pending;
    }
  };

  StickReading stick_{true};
  Press press1_;
  Press press2_;
};

}  // namespace pc
