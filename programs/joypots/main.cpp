// joypots: the game port's one-shot timing, counted by hand. It fires the four
// one-shots of port 201h once and counts for each axis how many reads its bit stays
// 1; the count grows with the stick's position on that axis. Interrupts stay enabled,
// and an axis with no stick, whose one-shot never runs out, shows 0 after 65536 reads.
//
// Keys: none; the program reports and ends. Screen: "Joystick potentiometer values:"
// and the four counts below it, A X, A Y, B X, B Y, the cursor behind the last one.

#include <array>
#include <cstdint>

#include "platform/Console.hpp"
#include "platform/Hardware.hpp"
#include "platform/Program.hpp"
#include "programs/joypots/OneShotCount.hpp"

int demoMain(int, char*[]) {
  clearTextScreen();
  moveCursor(10, 9);
  writeText("Joystick potentiometer values:");

  outPort(gamePortAddress, 0);  // port 201h: any write fires the four one-shots
  std::array<uint16_t, 4> counts = countOneShotReads();

  moveCursor(15, 11);
  printText("Joystick A's X-axis = %u", counts[0]);
  moveCursor(15, 12);
  printText("Joystick A's Y-axis = %u", counts[1]);
  moveCursor(15, 13);
  printText("Joystick B's X-axis = %u", counts[2]);
  moveCursor(15, 14);
  printText("Joystick B's Y-axis = %u", counts[3]);
  return 0;
}
