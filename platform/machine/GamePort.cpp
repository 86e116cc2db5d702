/*
 * Models a PC game port with two sticks of two axes and two buttons each. fire() loads a countdown
 * for each axis from the stick's position, and each read() returns the axis and button bits and
 * uses up one count, so time is measured in reads and not on a clock.
 */
#include "GamePort.hpp"

#include <algorithm>
#include <cmath>

namespace pc {

namespace {

double clampPosition(double position) { return std::clamp(position, 0.0, 1.0); }

uint16_t scaled(double position, double fullScale) {
  // Rounded and never below 1: with a full scale of 319, position 0 gives 1, 0.5 gives 160 and 1
  // gives 319.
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
  for (int stick = 0; stick < 2; ++stick) {
    const StickState& state = sticks_[stick];
    // The axes of a missing stick never run out, so their bits stay set.
    readsLeft_[2 * stick] = state.attached ? oneShotReads(state.x) : runsForever;
    readsLeft_[2 * stick + 1] = state.attached ? oneShotReads(state.y) : runsForever;
  }
}

uint8_t GamePort::read() {
  uint8_t bits = buttonBits();
  for (int axis = 0; axis < 4; ++axis) {
    uint32_t& left = readsLeft_[axis];
    if (left == 0) continue;
    bits |= uint8_t(1 << axis);
    if (left != runsForever) --left;
  }
  return bits;
}

// A missing stick reads 0, which an attached one cannot, as its values start at 1.
std::array<uint16_t, 4> GamePort::biosPositions() const {
  std::array<uint16_t, 4> positions{};
  for (int stick = 0; stick < 2; ++stick) {
    const StickState& state = sticks_[stick];
    if (!state.attached) continue;
    positions[2 * stick] = biosPositionX(state.x);
    positions[2 * stick + 1] = biosPositionY(state.y);
  }
  return positions;
}

uint8_t GamePort::buttonBits() const {
  uint8_t bits = 0;
  for (int button = 0; button < 4; ++button) {
    // A held button clears its bit: 0xF0 means none held, 0xE0 the first.
    if (!held_[button]) bits |= uint8_t(0x10 << button);
  }
  return bits;
}

}  // namespace pc
