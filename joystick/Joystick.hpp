#pragma once
// The joystick module: positions and buttons of two analogue joysticks, A and B.
//
// Two methods. The BIOS method asks INT 15h function 84h. The game-port method fires
// the four one-shots of port 201h and counts loop passes until each axis bit drops,
// with interrupts disabled while it counts. Axes come in the order A X, A Y, B X, B Y
// (port bits 0-3; BIOS registers AX, BX, CX, DX); buttons in the order A1, A2, B1, B2
// (port bits 4-7, 0 while held), asked for with the masks 10h, 20h, 40h, 80h.
//
// The module keeps its state in the variables below for the whole run; all are 0 at
// program start, and again after resetMachine().

#include <cstdint>

// Zero: the BIOS method; nonzero: the game port, for readJoystick and readButtons.
extern uint8_t usePort;
// The axes that take part in game-port timing, bit i for axis i. Set only by a
// calibrating game-port read, and never with bits 4-7.
extern uint8_t axisMask;
// The positions found by the last readJoystick: BIOS registers, or timing-loop passes.
extern uint16_t joyAX;
extern uint16_t joyAY;
extern uint16_t joyBX;
extern uint16_t joyBY;

// Fills joyAX, joyAY, joyBX and joyBY by the method that usePort selects. With the game
// port, a nonzero calibrate first times all four axes and then keeps in axisMask only
// those that dropped within the 65536-pass bound; a program calibrates on its first read.
void readJoystick(int16_t calibrate);

// The bits of mask whose buttons are held down; bits 8-15 of mask come back unchanged.
uint16_t readButtons(uint16_t mask);

// The four positions by the BIOS method, whatever usePort holds, stored through the
// pointers given; a null pointer leaves that axis out. The module's state is untouched.
void readJoystickInto(uint16_t* aX, uint16_t* aY, uint16_t* bX, uint16_t* bY);
