#include "joystick/Joystick.hpp"

#include "platform/Hardware.hpp"
#include "platform/Program.hpp"

uint8_t usePort = 0;
uint8_t axisMask = 0;
uint16_t joyAX = 0;
uint16_t joyAY = 0;
uint16_t joyBX = 0;
uint16_t joyBY = 0;

namespace {

void setStartValues() {
  usePort = 0;
  axisMask = 0;
  joyAX = joyAY = joyBX = joyBY = 0;
}

// A fresh PC starts the module from these values again.
[[maybe_unused]] const bool startValuesKept = (keepStartValues(setStartValues), true);

constexpr uint8_t biosServices = 0x15;
constexpr uint8_t biosJoystick = 0x84;
constexpr uint16_t biosReadButtons = 0;
constexpr uint16_t biosReadPositions = 1;

// INT 15h AH=84h with DX as given; the carry flag is left unread.
Registers callBiosJoystick(uint16_t function) {
  Registers registers;
  registers.setAh(biosJoystick);
  registers.dx = function;
  callInterrupt(biosServices, registers);
  return registers;
}

void readPositionsByBios(uint16_t* aX, uint16_t* aY, uint16_t* bX, uint16_t* bY) {
  Registers registers = callBiosJoystick(biosReadPositions);
  if (aX != nullptr) *aX = registers.ax;
  if (aY != nullptr) *aY = registers.bx;
  if (bX != nullptr) *bX = registers.cx;
  if (bY != nullptr) *bY = registers.dx;
}

void addBit(uint16_t& count, uint8_t bits, int axis) { count = uint16_t(count + ((bits >> axis) & 1)); }

void readPositionsByPort(bool calibrate) {
  joyAX = joyAY = joyBX = joyBY = 0;
  uint16_t passes = 0;
  if (calibrate) axisMask = 0x0F;

  // Interrupts stay off from the firing write until the loop ends, so that nothing
  // stretches a pass; the pass bound ends the loop even for an axis that never drops.
  disableInterrupts();
  outPort(gamePortAddress, 0);
  for (;;) {
    uint8_t running = uint8_t(inPort(gamePortAddress) & axisMask);
    if (running == 0) break;
    addBit(joyAX, running, 0);
    addBit(joyAY, running, 1);
    addBit(joyBX, running, 2);
    addBit(joyBY, running, 3);
    passes = uint16_t(passes + 1);
    if (passes == 0) break;
  }
  enableInterrupts();

  // An axis that counted 0 (never dropped, or was already down) is left out from now on.
  if (calibrate) {
    axisMask =
        uint8_t((joyAX != 0 ? 0x01 : 0) | (joyAY != 0 ? 0x02 : 0) | (joyBX != 0 ? 0x04 : 0) | (joyBY != 0 ? 0x08 : 0));
  }
}

}  // namespace

void readJoystick(int16_t calibrate) {
  if (usePort != 0) {
    readPositionsByPort(calibrate != 0);
  } else {
    readPositionsByBios(&joyAX, &joyAY, &joyBX, &joyBY);
  }
}

uint16_t readButtons(uint16_t mask) {
  uint8_t bits;
  if (usePort != 0) {
    outPort(gamePortAddress, 0);
    bits = inPort(gamePortAddress);
  } else {
    bits = callBiosJoystick(biosReadButtons).al();
  }
  return uint16_t(mask & ~uint16_t(bits));
}

void readJoystickInto(uint16_t* aX, uint16_t* aY, uint16_t* bX, uint16_t* bY) { readPositionsByBios(aX, aY, bX, bY); }
