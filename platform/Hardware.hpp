#pragma once
// The PC hardware that the demos drive directly: BIOS calls, I/O ports and the
// interrupt flag.
//
//   INT 10h AH=00h  set video mode AL (13h or 03h): clears video memory, loads the
//                   default palette; a mode the adapter lacks leaves the mode as it was
//   INT 10h AH=0Fh  AL = current mode, AH = columns, BH = page 0
//   INT 10h AH=02h  cursor to row DH, column DL (0-based)
//   INT 10h AH=06h  scroll up AL lines (0: blank) the window from row CH, column CL to
//                   row DH, column DL, filling with attribute BH; in mode 13h the whole
//                   screen, in rows of 8 pixels, filled with colour BH
//   INT 10h AH=09h  character AL in attribute BL at the cursor, CX times
//   INT 15h AH=84h  DX=0: AL bits 4-7 = buttons A1 A2 B1 B2 (0 while held)
//                   DX=1: AX BX CX DX = positions of A X, A Y, B X, B Y (0: no stick)
//
//   port 201h  write: fire the four one-shots; read: bits 0-3 one-shots running,
//              bits 4-7 buttons (0 while held)
//   port 3C8h  write: DAC index to write next;  3C7h write: DAC index to read next
//   port 3C9h  red, green, blue of the current entry in turn, then the next entry

#include <cstdint>

#include "machine/HardwareConstants.hpp"
#include "machine/Registers.hpp"

// The screen's size and the port addresses above, by name.
using pc::dacDataPort;
using pc::dacReadIndexPort;
using pc::dacWriteIndexPort;
using pc::gamePortAddress;
using pc::screenBytes;
using pc::screenHeight;
using pc::screenWidth;

void callInterrupt(uint8_t number, Registers& registers);

uint8_t inPort(uint16_t port);
void outPort(uint16_t port, uint8_t value);

void disableInterrupts();
void enableInterrupts();
