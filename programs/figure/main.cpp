// figure: the smallest graphics program. It enters mode 13h, draws a fixed figure of
// four lines with its own column-stepping line routine, waits for a key and goes back
// to text mode.
//
// Keys: any key ends the program. Screen: a blue vertical line, a green falling line
// (steeper than 45 degrees, so with gaps between its pixels) and two red lines, one
// level and one rising gently, on black.

#include "platform/Keyboard.hpp"
#include "platform/Program.hpp"
#include "programs/figure/FigureLine.hpp"
#include "video/Video.hpp"

int demoMain(int, char*[]) {
  flushKeys();
  setVideoMode(0x13);

  drawFigureLine(20, 20, 20, 100, 1);
  drawFigureLine(20, 140, 80, 60, 2);
  drawFigureLine(90, 20, 150, 20, 4);
  drawFigureLine(110, 60, 150, 80, 4);

  waitKey();
  setVideoMode(0x03);
  flushKeys();
  return 0;
}
