#pragma once
// The register block of a BIOS call: AX, BX, CX and DX with their byte halves, and the
// carry flag. callInterrupt() passes it in and writes the returned registers back.

#include <cstdint>

struct Registers {
  uint16_t ax = 0;
  uint16_t bx = 0;
  uint16_t cx = 0;
  uint16_t dx = 0;
  bool carry = false;

  uint8_t al() const { return uint8_t(ax); }
  uint8_t ah() const { return uint8_t(ax >> 8); }
  uint8_t bl() const { return uint8_t(bx); }
  uint8_t bh() const { return uint8_t(bx >> 8); }
  uint8_t cl() const { return uint8_t(cx); }
  uint8_t ch() const { return uint8_t(cx >> 8); }
  uint8_t dl() const { return uint8_t(dx); }
  uint8_t dh() const { return uint8_t(dx >> 8); }

  void setAl(uint8_t value) { ax = uint16_t((ax & 0xFF00) | value); }
  void setAh(uint8_t value) { ax = uint16_t((ax & 0x00FF) | (value << 8)); }
  void setBl(uint8_t value) { bx = uint16_t((bx & 0xFF00) | value); }
  void setBh(uint8_t value) { bx = uint16_t((bx & 0x00FF) | (value << 8)); }
  void setCl(uint8_t value) { cx = uint16_t((cx & 0xFF00) | value); }
  void setCh(uint8_t value) { cx = uint16_t((cx & 0x00FF) | (value << 8)); }
  void setDl(uint8_t value) { dx = uint16_t((dx & 0xFF00) | value); }
  void setDh(uint8_t value) { dx = uint16_t((dx & 0x00FF) | (value << 8)); }
};
