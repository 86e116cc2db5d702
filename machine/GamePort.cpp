/*
 * Counts time in port reads to model two analogue sticks and four buttons. fire() turns the stored
 * positions into a read count per axis, and updateAxisBits() derives from these the current bits
 * and the next count at which one changes. The inline read() compares against that count alone and
 * calls afterRead() once it is reached.
 */
#include "machine/GamePort.hpp"

#include <algorithm>
#include <cmath>

namespace pc {

namespace {

double clampPosition(double position) { return std::clamp(position, 0.0, 1.0); }

// The floor of 1 keeps an attached axis distinct from the BIOS's 0 for a missing stick; 0.5 of 319
// is 159.5, rounded to 160.
uint16_t scaled(double position, double fullScale) {
  return uint16_t(std::max(1L, std::lround(clampPosition(position) * fullScale)));
}

}  // namespace

uint16_t oneShotReads(double position) { return scaled(position, oneShotFullScale); }
uint16_t biosPositionX(double position) { return scaled(position, 319.0); }
uint16_t biosPositionY(double position) { return scaled(position, 199.0); }

void GamePort::attach(Stick stick, double x, double y) {
  sticks_[index(stick)] = {true, clampPosition(x), clampPosition(y)};
}

void GamePort::detach(Stick stick) { sticks_[index(stick)].attached = false; }

void GamePort::fire() {
  ++positionQueries_;
  for (int stick = 0; stick < 2; ++stick) {
    const StickState& state = sticks_[stick];
    runOutAfter_[2 * stick] = state.attached ? oneShotReads(state.x) : runsForever;
    runOutAfter_[2 * stick + 1] = state.attached ? oneShotReads(state.y) : runsForever;
  }
  readsBeforeFiring_ += readsSinceFiring_;
  readsSinceFiring_ = 0;
  updateAxisBits();
}

void GamePort::updateAxisBits() {
  axisBits_ = 0;
  nextRunOut_ = runsForever;
  for (int axis = 0; axis < 4; ++axis) {
    if (readsSinceFiring_ < runOutAfter_[axis]) {
      axisBits_ |= uint8_t(1 << axis);
      nextRunOut_ = std::min(nextRunOut_, runOutAfter_[axis]);
    }
  }
  // Comes after the loop, which would overwrite the 0 and, after a firing, postpone the release of
  // a press still unseen.
  if (unseenPresses_ != 0) nextRunOut_ = 0;
}

void GamePort::setButton(int button, bool held) {
  uint8_t bit = uint8_t(0x10 << button);
  if (held) {
    // A set bit means the button was up. Pressing again while a release is held back cancels that
    // release; repeating a held state is no new press.
    bool newPress = (buttonBits_ & bit) != 0 || (heldBackReleases_ & bit) != 0;
    buttonBits_ = uint8_t(buttonBits_ & ~bit);
    heldBackReleases_ = uint8_t(heldBackReleases_ & ~bit);
    if (newPress) {
      unseenPresses_ = uint8_t(unseenPresses_ | bit);
      nextRunOut_ = 0;
    }
  } else if ((unseenPresses_ & bit) != 0) {
    heldBackReleases_ = uint8_t(heldBackReleases_ | bit);
  } else {
    buttonBits_ = uint8_t(buttonBits_ | bit);
  }
}

void GamePort::releaseSeenPresses() {
  buttonBits_ = uint8_t(buttonBits_ | heldBackReleases_);
  unseenPresses_ = 0;
  heldBackReleases_ = 0;
}

void GamePort::afterRead() {
  releaseSeenPresses();
  updateAxisBits();
}

std::array<uint16_t, 4> GamePort::biosPositions() {
  ++positionQueries_;
  std::array<uint16_t, 4> positions{};
  for (int stick = 0; stick < 2; ++stick) {
    const StickState& state = sticks_[stick];
    if (!state.attached) continue;
    positions[2 * stick] = biosPositionX(state.x);
    positions[2 * stick + 1] = biosPositionY(state.y);
  }
  return positions;
}

}  // namespace pc
