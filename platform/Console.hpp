#pragma once
// The text console: an 80x25 window on the text screen, a cursor and a text attribute.
//
// Characters go straight into the text screen, or, with BIOS text output on, through
// INT 10h (cursor set, then the character written in the text attribute), which in
// mode 13h draws its 8x8 glyph on a grid of 40x25 cells. "\r" returns to column 1 and
// "\n" moves one row down; past the last column the cursor wraps to the next row, and
// below the last row the window scrolls up. Positions are 1-based.

#include <cstdint>

void clearTextScreen();
void moveCursor(int16_t column, int16_t row);
void writeText(const char* text);
void writeChar(char character);
// Formatted output written as by writeText: %d (signed 16-bit), %u (unsigned 16-bit),
// %s, and %% for a percent sign.
void printText(const char* format, ...) __attribute__((format(printf, 1, 2)));
// 0 hides the cursor, 2 shows the normal one.
void setCursorShape(int16_t shape);
void setBiosTextOutput(bool on);
