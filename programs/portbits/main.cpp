// portbits: the raw game port as a live chart. It draws the eight bits of port 201h
// with a legend of what each one means, then reads the port over and over and shows
// its bits in the chart's live row. It only reads the port, so the timer bits change
// only when something else fires the one-shots; the button bits drop to 0 while held.
//
// Keys: any key ends the program. Screen: "Port 201h status bits:", the bit numbers
// 7 to 0, the live row of 1s and 0s below them, carets, and one legend line per bit.
// The chart stays on the screen at the end and the cursor is shown again.

#include <cstdint>

#include "platform/Console.hpp"
#include "platform/Hardware.hpp"
#include "platform/Keyboard.hpp"
#include "platform/Program.hpp"

namespace {

struct ChartText {
  int16_t column;
  int16_t row;
  const char* text;
};

// Bit k stands in column 15 + 2 * (7 - k) on the number, live and caret rows; its
// legend line has its corner there and its text from column 34.
constexpr ChartText chart[] = {
    {10, 7, "Port 201h status bits:"},
    {15, 9, "7 6 5 4 3 2 1 0"},
    {15, 13, "^ ^ ^ ^ ^ ^ ^ ^"},
    {15, 14, "| | | | | | | +--- Capacitor state for Joystick A X-axis"},
    {15, 15, "| | | | | | +----- Capacitor state for Joystick A Y-axis"},
    {15, 16, "| | | | | +------- Capacitor state for Joystick B X-axis"},
    {15, 17, "| | | | +--------- Capacitor state for Joystick B Y-axis"},
    {15, 18, "| | | +----------- Switch state for Joystick A Button 1"},
    {15, 19, "| | +------------- Switch state for Joystick A Button 2"},
    {15, 20, "| +--------------- Switch state for Joystick B Button 1"},
    {15, 21, "+----------------- Switch state for Joystick B Button 2"},
};

// Rewrites the live row in full: bit 7 down to bit 0, each digit followed by a space.
void showBits(uint8_t bits) {
  moveCursor(15, 11);
  for (int bit = 7; bit >= 0; --bit) {
    writeChar((bits >> bit) & 1 ? '1' : '0');
    writeChar(' ');
  }
}

}  // namespace

int demoMain(int, char*[]) {
  clearTextScreen();
  setCursorShape(0);
  for (const ChartText& line : chart) {
    moveCursor(line.column, line.row);
    writeText(line.text);
  }
  flushKeys();

  while (!keyPending()) {
    showBits(inPort(gamePortAddress));  // port 201h
  }

  flushKeys();
  setCursorShape(2);
  return 0;
}
