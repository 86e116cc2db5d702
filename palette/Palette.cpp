/*
 * Moves colours between packed 32-bit values and the DAC's byte-wide data port, after an index
 * write that also selects writing or reading. The DAC counts through red, green and blue itself,
 * so each sequence runs with interrupts off: a handler that used the DAC midway would shift the
 * components.
 */
#include "palette/Palette.hpp"

#include "platform/CallSite.hpp"
#include "platform/Hardware.hpp"
#include "platform/Memory.hpp"

namespace {

// Byte positions inside one 4-byte entry of a palette buffer.
constexpr int redByte = 3;
constexpr int greenByte = 2;
constexpr int blueByte = 1;

}  // namespace

void setPaletteEntry(int16_t index, DacColor colour, CallerLine where) {
  CallSite site(where);
  disableInterrupts();
  outPort(dacWriteIndexPort, uint8_t(index));
  // Each cast keeps the low 8 bits of the shifted value: 0x3F200000 sends 3Fh, 20h, 00h.
  outPort(dacDataPort, uint8_t(colour >> 24));
  outPort(dacDataPort, uint8_t(colour >> 16));
  outPort(dacDataPort, uint8_t(colour >> 8));
  enableInterrupts();
}

DacColor getPaletteEntry(int16_t index) {
  disableInterrupts();
  outPort(dacReadIndexPort, uint8_t(index));
  // Separate statements fix the order of the reads; as operands of one | expression they could run
  // in any order and swap components.
  DacColor red = inPort(dacDataPort);
  DacColor green = inPort(dacDataPort);
  DacColor blue = inPort(dacDataPort);
  enableInterrupts();
  return red << 24 | green << 16 | blue << 8;
}

void setPalette(const DacColor* buffer, CallerLine where) {
  if (buffer == nullptr) return;
  CallSite site(where);
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(buffer);
  disableInterrupts();
  // The DAC steps to the next entry after each blue, so the index is written once.
  outPort(dacWriteIndexPort, 0);
  for (int entry = 0; entry < paletteEntries; ++entry) {
    const uint8_t* colour = bytes + entry * 4;
    outPort(dacDataPort, colour[redByte]);
    outPort(dacDataPort, colour[greenByte]);
    outPort(dacDataPort, colour[blueByte]);
  }
  enableInterrupts();
}

DacColor* getPalette(DacColor* buffer) {
  if (buffer == nullptr) {
    buffer = static_cast<DacColor*>(nearAllocate(paletteBufferBytes));
    if (buffer == nullptr) return nullptr;
  }
  uint8_t* bytes = reinterpret_cast<uint8_t*>(buffer);
  disableInterrupts();
  outPort(dacReadIndexPort, 0);
  for (int entry = 0; entry < paletteEntries; ++entry) {
    uint8_t* colour = bytes + entry * 4;
    // nearAllocate does not ask for zeroed memory and no component lands in byte 0, so it is
    // cleared here.
    colour[0] = colour[1] = colour[2] = colour[3] = 0;
    colour[redByte] = inPort(dacDataPort);
    colour[greenByte] = inPort(dacDataPort);
    colour[blueByte] = inPort(dacDataPort);
  }
  enableInterrupts();
  return buffer;
}
