// ball: a 10x10 ball sprite bouncing over random pixels in mode 13h. Before each draw
// the sprite saves the screen under it and restores it on the next erase, so the
// background survives; zero bytes of the ball are transparent. The sprite does not
// clip: past the left or right edge the ball's columns wrap onto the row above or below.
//
// Keys: the first key starts the ball, the next ends the program. Screen: 150 random
// coloured pixels on black and a yellow ball with a small transparent spot, moving one
// pixel diagonally every 10 ms.

#include <cstdint>

#include "platform/FarPointer.hpp"
#include "platform/Keyboard.hpp"
#include "platform/Program.hpp"
#include "platform/Random.hpp"
#include "platform/Timing.hpp"
#include "sprite/Sprite.hpp"
#include "video/Video.hpp"

namespace {

uint8_t ballImage[10 * 10] = {
    0,  0,  0,  14, 14, 14, 14, 0,  0,  0,   //
    0,  14, 14, 14, 14, 14, 14, 14, 14, 0,   //
    0,  14, 14, 0,  0,  14, 14, 14, 14, 0,   //
    14, 14, 0,  0,  14, 14, 14, 14, 14, 14,  //
    14, 14, 0,  14, 14, 14, 14, 14, 14, 14,  //
    14, 14, 14, 14, 14, 14, 14, 14, 14, 14,  //
    14, 14, 14, 14, 14, 14, 14, 14, 14, 14,  //
    0,  14, 14, 14, 14, 14, 14, 14, 14, 0,   //
    0,  14, 14, 14, 14, 14, 14, 14, 14, 0,   //
    0,  0,  0,  14, 14, 14, 14, 0,  0,  0,   //
};

}  // namespace

int demoMain(int, char*[]) {
  int16_t stepX = 1;
  int16_t stepY = -1;
  Sprite ball(10, 10, 1, 1, 0);
  if (!ball.valid) return 1;

  setVideoMode(0x13);
  // The background goes straight into video memory; row, column and colour are drawn
  // from the generator in this order.
  const FarPointer screen = farPointer(videoSegment, 0);
  for (int i = 0; i < 150; ++i) {
    int16_t row = int16_t(randomNumber() % 200);
    int16_t column = int16_t(randomNumber() % 320);
    uint8_t colour = uint8_t(randomNumber());
    screen[uint16_t(row * 320 + column)] = colour;
  }
  ball.setPosition(100, 100);
  ball.setFrameData(farPointer(ballImage), ball.currentFrame);
  ball.draw();

  // The ball waits on the screen for a first key, which is discarded.
  flushKeys();
  waitKey();
  flushKeys();

  // The turning tests look at the position before each step.
  while (!keyPending()) {
    if (ball.x < -10 || ball.x > 320) stepX = int16_t(-stepX);
    if (ball.y < 5 || ball.y > 185) stepY = int16_t(-stepY);
    ball.moveBy(stepX, stepY);
    delayMs(10);
  }

  flushKeys();
  setVideoMode(0x03);
  return 0;
}
