/*
 * Gathers the machine's video, game port and heap state and the run's counters into one Inspection
 * value, which the drawing and text code then works from. The Inspector carries only the DAC table
 * from one call to the next, so the interval between calls decides what counts as changed.
 */
#include "hosts/inspector/Inspection.hpp"

#include "machine/HardwareConstants.hpp"
#include "machine/VideoMemory.hpp"

namespace pc {

namespace {

Inspection::HeapState heapState(const Heap& heap) { return {heap.capacity(), heap.bytesInUse(), heap.blockSizes()}; }

}  // namespace

Inspection Inspector::look(const Machine& machine, const LiveCalls& calls, std::optional<PointerAt> pointer) {
  Inspection seen;
  const Vga& vga = machine.vga;
  seen.mode = vga.mode;
  seen.dac = vga.dac.entries();
  // The first look has nothing to compare with and marks no entry. The comparison must come before
  // lastDac_ is replaced, or every entry would be compared with itself.
  if (lastDac_) {
    for (size_t entry = 0; entry < seen.dac.size(); ++entry) seen.dacChanged[entry] = seen.dac[entry] != (*lastDac_)[entry];
  }
  lastDac_ = seen.dac;

  // The position is checked before it is narrowed and used as an index; outside the picture both
  // pixel and cell stay empty.
  if (pointer && vga.mode == graphicsMode && pointer->x >= 0 && pointer->x < screenWidth && pointer->y >= 0 &&
      pointer->y < screenHeight) {
    // The last pixel gives 199 * 320 + 319 = 63999, which fits 16 bits.
    auto offset = uint16_t(pointer->y * screenWidth + pointer->x);
    seen.pixel = Inspection::Pixel{uint16_t(pointer->x), uint16_t(pointer->y), offset, videoMemory[offset]};
  } else if (pointer && vga.mode != graphicsMode && pointer->x >= 0 && pointer->x < TextScreen::columns &&
             pointer->y >= 0 && pointer->y < TextScreen::rows) {
    const TextCell& cell = vga.textScreen.cell(pointer->x, pointer->y);
    seen.cell = Inspection::Cell{uint8_t(pointer->x), uint8_t(pointer->y), cell.character, cell.attribute};
  }

  const LiveCalls::Changes& changes = calls.changes();
  seen.lastChange = changes.last;
  seen.videoWrites = changes.videoWrites;
  seen.dacWrites = changes.dacWrites;
  seen.portReads = machine.gamePort.reads();
  seen.polls = calls.run().polls();
  seen.delays = calls.delays();
  seen.clockUs = calls.run().nowUs();

  seen.readsSinceFiring = machine.gamePort.readsSinceFiring();
  for (int axis = 0; axis < 4; ++axis) seen.oneShots[size_t(axis)] = machine.gamePort.oneShotLength(axis);
  seen.buttonBits = machine.gamePort.buttonBits();

  seen.nearHeap = heapState(machine.nearHeap);
  seen.farHeap = heapState(machine.farHeap);

  seen.speed = calls.speed();
  seen.paused = calls.paused();
  seen.changesHeld = calls.held().size();
  seen.changesShown = calls.held().shown();
  seen.replay = calls.run().replayProgress();
  return seen;
}

}  // namespace pc
