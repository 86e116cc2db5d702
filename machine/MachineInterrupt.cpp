// Machine::interrupt: the BIOS services of the machine, clients of its devices. INT 10h
// reaches the VGA, INT 15h function 84h asks the game port and keeps no copy of its own.
//
//   INT 10h AH=00h  set mode AL (bit 7 set: keep video memory)
//   INT 10h AH=02h  cursor to row DH, column DL
//   INT 10h AH=06h  scroll rows CH..DH, columns CL..DL up by AL rows (0: blank them)
//                   in attribute BH
//   INT 10h AH=09h  character AL in attribute BL at the cursor, CX times; in mode 13h
//                   an 8x8 glyph on a grid of 40x25 cells, set pixels in colour BL
//   INT 10h AH=0Fh  AL = mode, AH = columns, BH = page 0
//   INT 15h AH=84h  DX=0: AL = button bits; DX=1: AX, BX, CX, DX = axis positions

#include <algorithm>

#include "machine/ChangeWatch.hpp"
#include "machine/Font.hpp"
#include "machine/Machine.hpp"

namespace pc {

namespace {

constexpr int graphicsColumns = screenWidth / 8;  // 40
constexpr int graphicsRows = screenHeight / 8;    // 25

void drawGlyph(Vga& vga, int column, int row, uint8_t character, uint8_t colour) {
  if (column < 0 || column >= graphicsColumns || row < 0 || row >= graphicsRows) return;
  const Glyph& shape = glyph(character);
  for (int y = 0; y < 8; ++y) {
    uint8_t* pixel = &vga.videoWindow[(row * 8 + y) * screenWidth + column * 8];
    for (int x = 0; x < 8; ++x) writeVideoByte(&pixel[x], (shape[y] & (0x80 >> x)) ? colour : 0);
  }
}

void writeCharacters(Vga& vga, uint8_t character, uint8_t attribute, uint16_t count) {
  int column = vga.cursorColumn;
  int row = vga.cursorRow;
  if (vga.mode == graphicsMode) {
    for (uint16_t i = 0; i < count && column < graphicsColumns; ++i) {
      drawGlyph(vga, column++, row, character, attribute);
    }
    return;
  }
  for (uint16_t i = 0; i < count; ++i) {
    int cellIndex = row * TextScreen::columns + column + i;
    if (cellIndex >= TextScreen::columns * TextScreen::rows) break;
    vga.textScreen.cell(cellIndex % TextScreen::columns, cellIndex / TextScreen::columns) = {character, attribute};
  }
}

void scrollUp(Vga& vga, const Registers& r) {
  int lines = r.al();
  uint8_t attribute = r.bh();
  if (vga.mode == graphicsMode) {
    // The whole 40x25 grid, in rows of 8 pixels, blanked in colour BH.
    int pixelRows = lines == 0 || lines >= graphicsRows ? screenHeight : lines * 8;
    uint8_t* screen = vga.videoWindow.data();
    std::copy(screen + pixelRows * screenWidth, screen + screenBytes, screen);
    std::fill(screen + screenBytes - pixelRows * screenWidth, screen + screenBytes, attribute);
    return;
  }
  int top = std::min<int>(r.ch(), TextScreen::rows - 1);
  int bottom = std::min<int>(r.dh(), TextScreen::rows - 1);
  int left = std::min<int>(r.cl(), TextScreen::columns - 1);
  int right = std::min<int>(r.dl(), TextScreen::columns - 1);
  if (top > bottom || left > right) return;
  int height = bottom - top + 1;
  if (lines == 0 || lines > height) lines = height;
  for (int row = top; row <= bottom; ++row) {
    for (int column = left; column <= right; ++column) {
      int from = row + lines;
      vga.textScreen.cell(column, row) = from <= bottom ? vga.textScreen.cell(column, from) : TextCell{' ', attribute};
    }
  }
}

void videoService(Vga& vga, Registers& r) {
  switch (r.ah()) {
    case 0x00: vga.setMode(r.al() & 0x7F, (r.al() & 0x80) != 0); break;
    case 0x02:
      vga.cursorRow = std::min<int>(r.dh(), TextScreen::rows - 1);
      vga.cursorColumn = std::min<int>(r.dl(), TextScreen::columns - 1);
      break;
    case 0x06: scrollUp(vga, r); break;
    case 0x09: writeCharacters(vga, r.al(), r.bl(), r.cx); break;
    case 0x0F:
      r.setAl(vga.mode);
      r.setAh(vga.mode == graphicsMode ? graphicsColumns : TextScreen::columns);
      r.setBh(0);
      break;
    default: break;
  }
}

void joystickService(GamePort& port, Registers& r) {
  if (r.ah() != 0x84) {
    r.carry = true;
    return;
  }
  r.carry = false;
  if (r.dx == 0) {
    r.setAl(port.readButtons());
  } else if (r.dx == 1) {
    auto positions = port.biosPositions();
    r.ax = positions[0];
    r.bx = positions[1];
    r.cx = positions[2];
    r.dx = positions[3];
  } else {
    r.carry = true;
  }
}

}  // namespace

void Machine::interrupt(uint8_t number, Registers& registers) {
  record(HardwareEvent::Kind::Interrupt, number, registers.ah());
  switch (number) {
    case 0x10: videoService(vga, registers); break;
    case 0x15: joystickService(gamePort, registers); break;
    default: registers.carry = true; break;
  }
}

}  // namespace pc
