#pragma once
// Mode 13h drawn in the terminal: the host hands over each new frame, and a thread of
// its own converts it (TerminalPictureEncoder) and writes it to the terminal, so that
// the demo never waits for either. When the terminal, or the link to it, has not taken
// the last frame yet, a newer frame replaces the one waiting (LatestFrame). A terminal
// that answers the device attributes (every terminal is asked them, whatever protocol
// was chosen) is asked them after every frame, and the next frame is sent only once the
// answer is back (or after a few round trips without one): at most one frame is on its
// way, however slow the link. A terminal that never answers gets a bound on the bytes
// a second instead. The thread runs below the demo's priority, so that on a busy
// machine the picture gives way.
//
// The picture fills the largest 4:3 block of cells that the terminal holds, centred;
// sixel leaves the last row free, since a sixel image that reaches it scrolls the
// screen. It takes no more cells than show it sharply (TerminalPictureEncoder::
// mostCells), and for sixel no more pixels than the terminal says it shows. A change of
// the terminal's size fits it again and redraws it in full; for sixel it also asks the
// terminal again for the largest image it shows (xterm's answer is its window's size
// at most), and the answer, read with the keys, fits the picture once more.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "hosts/common/ScreenImage.hpp"
#include "hosts/terminal/LatestFrame.hpp"
#include "hosts/terminal/Terminal.hpp"
#include "hosts/terminal/TerminalPictureEncoder.hpp"
#include "hosts/terminal/TerminalPlacement.hpp"
#include "hosts/terminal/TerminalProtocol.hpp"

namespace pc {

class TerminalPicture {
 public:
  TerminalPicture(Terminal& terminal, TerminalGraphics graphics);
  ~TerminalPicture();
  TerminalPicture(const TerminalPicture&) = delete;
  TerminalPicture& operator=(const TerminalPicture&) = delete;

  // Shows the image (it is swapped out: image then holds a spent buffer); whole: the
  // screen must be drawn again in full.
  void show(ScreenImage& image, bool whole);
  // Stops drawing and clears the picture from the screen, so that the text screen can be
  // shown there; the next show() starts again.
  void hide();
  bool shown() const { return shown_; }
  // The protocol and the picture's size in the terminal as it is now, in words:
  // "sixel, 64x24 cells of 80x25 (640x480 pixels, cells of 10x20)", "symbols in 256
  // colours, 67x25 cells of 80x25 (cells of 10x20)".
  std::string described() const;
  // The cells that the picture takes in the terminal as it was last sized.
  const PictureRect& cells() const { return cells_; }

 private:
  struct Frame {
    ScreenImage image;
    PictureRect cells;
    CellPixels cell;
    uint64_t showing = 0;  // the showing it belongs to: a frame of a hidden one is not sent
  };
  void send();
  PictureRect cellsNow(TerminalSize size, CellPixels cell) const;

  Terminal& terminal_;
  TerminalGraphics graphics_;
  TerminalPictureEncoder encoder_;
  LatestFrame<Frame> frames_;
  // Held by the sender while it converts and writes a frame.
  std::mutex sending_;
  std::atomic<uint64_t> showing_{1};
  std::atomic<int> closing_{0};
  bool paced_ = false;      // the next frame waits for the answer that follows this one
  TerminalSize askedAt_{};  // sixel: the terminal's size when its largest image was last asked
  // Set when the screen must be drawn in full, taken by the next frame sent (whichever
  // frames were dropped in between).
  std::atomic<bool> wholeWanted_{false};
  std::thread sender_;
  Frame next_;
  bool shown_ = false;
  PictureRect cells_{};
  CellPixels cell_{};
};

}  // namespace pc
