// The text console over the machine's text screen and hardware cursor.
//
// With BIOS text output off, a character is stored straight into the text screen. With
// it on, each character goes through INT 10h: set the cursor (AH=02h), then write the
// character in the text attribute (AH=09h); scrolling is INT 10h AH=06h. The console's
// own logic (carriage return, line feed, wrap, scroll) is the same either way.

#include "platform/Console.hpp"

#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "machine/Machine.hpp"
#include "platform/Hardware.hpp"

using pc::machine;
using pc::TextScreen;

namespace {

void biosSetCursor(int column, int row) {
  Registers r;
  r.setAh(0x02);
  r.setBh(0);
  r.setDh(uint8_t(row));
  r.setDl(uint8_t(column));
  callInterrupt(0x10, r);
}

void scrollWindowUp() {
  pc::Machine& m = machine();
  if (!m.console.biosOutput) {
    m.vga.textScreen.scrollUp(m.console.attribute);
    return;
  }
  Registers r;
  r.setAh(0x06);
  r.setAl(1);
  r.setBh(m.console.attribute);
  r.cx = 0;
  r.setDh(TextScreen::rows - 1);
  r.setDl(TextScreen::columns - 1);
  callInterrupt(0x10, r);
}

void lineFeed() {
  pc::Vga& vga = machine().vga;
  if (vga.cursorRow == TextScreen::rows - 1) {
    scrollWindowUp();
  } else {
    ++vga.cursorRow;
  }
}

void putCharacter(uint8_t character) {
  pc::Machine& m = machine();
  pc::Vga& vga = m.vga;
  if (m.console.biosOutput) {
    biosSetCursor(vga.cursorColumn, vga.cursorRow);
    Registers r;
    r.setAh(0x09);
    r.setAl(character);
    r.setBh(0);
    r.setBl(m.console.attribute);
    r.cx = 1;
    callInterrupt(0x10, r);
  } else {
    vga.textScreen.cell(vga.cursorColumn, vga.cursorRow) = {character, m.console.attribute};
  }
  if (++vga.cursorColumn == TextScreen::columns) {
    vga.cursorColumn = 0;
    lineFeed();
  }
}

void emit(char c) {
  pc::Vga& vga = machine().vga;
  switch (c) {
    case '\r': vga.cursorColumn = 0; break;
    case '\n': lineFeed(); break;
    default: putCharacter(uint8_t(c)); break;
  }
}

void emitText(const char* text) {
  for (const char* p = text; *p != '\0'; ++p) emit(*p);
}

// A number written as decimal digits into a buffer of the console's own, so that a
// demo printing on every pass allocates nothing.
void emitNumber(int value) {
  char digits[8];  // "-32768" and its end
  std::snprintf(digits, sizeof digits, "%d", value);
  emitText(digits);
}

// Writes text with printText's arguments put in: %d and %u take the 16-bit value that
// the caller passed (promoted to int), %s a string, %% a percent sign. Anything else is
// written as it stands.
void emitFormatted(const char* text, va_list arguments) {
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p != '%' || p[1] == '\0') {
      emit(*p);
      continue;
    }
    char conversion = *++p;
    switch (conversion) {
      case 'd': emitNumber(int16_t(va_arg(arguments, int))); break;
      case 'u': emitNumber(uint16_t(va_arg(arguments, int))); break;
      case 's': {
        const char* s = va_arg(arguments, const char*);
        emitText(s != nullptr ? s : "(null)");
        break;
      }
      case '%': emit('%'); break;
      default:
        emit('%');
        emit(conversion);
        break;
    }
  }
}

}  // namespace

void clearTextScreen() {
  pc::Machine& m = machine();
  m.vga.textScreen.clear(m.console.attribute);
  m.vga.cursorColumn = 0;
  m.vga.cursorRow = 0;
}

void moveCursor(int16_t column, int16_t row) {
  if (column < 1 || column > TextScreen::columns || row < 1 || row > TextScreen::rows) return;
  machine().vga.cursorColumn = column - 1;
  machine().vga.cursorRow = row - 1;
}

void writeText(const char* text) { emitText(text); }

void writeChar(char character) { emit(character); }

void printText(const char* formatText, ...) {
  va_list arguments;
  va_start(arguments, formatText);
  emitFormatted(formatText, arguments);
  va_end(arguments);
}

void setCursorShape(int16_t shape) { machine().vga.cursorVisible = shape != 0; }

void setBiosTextOutput(bool on) { machine().console.biosOutput = on; }
