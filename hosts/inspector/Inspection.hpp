#pragma once
// What the inspector shows of the machine at one moment, in the machine's own terms:
// the DAC (the entries changed since the inspector last looked marked), the pixel or
// text cell under the pointer, the last change of the screen and the running counts,
// the game port's one-shots, the two heaps, and how the run goes (its speed, a pause,
// a replay's progress). Gathered once a frame by an Inspector, shown by each host its
// own way (InspectorText.hpp: the lines of the window's panel and the terminal's
// status line, the page's data).

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hosts/runs/LiveCalls.hpp"
#include "machine/Dac.hpp"
#include "machine/Machine.hpp"

namespace pc {

// Where the pointer is, in the units of the mode shown: a pixel (0-319, 0-199) in mode
// 13h, a cell (column 0-79, row 0-24) in text mode.
struct PointerAt {
  int x = 0;
  int y = 0;
};

struct Inspection {
  uint8_t mode = 0;
  DacTable dac{};
  std::bitset<256> dacChanged;  // since the inspector last looked

  // Under the pointer, in mode 13h.
  struct Pixel {
    uint16_t x = 0;
    uint16_t y = 0;
    uint16_t offset = 0;  // y*320+x
    uint8_t value = 0;    // the byte: its DAC entry
    friend bool operator==(const Pixel&, const Pixel&) = default;
  };
  // Under the pointer, in text mode.
  struct Cell {
    uint8_t column = 0;
    uint8_t row = 0;
    uint8_t character = 0;
    uint8_t attribute = 0;
    friend bool operator==(const Cell&, const Cell&) = default;
  };
  std::optional<Pixel> pixel;
  std::optional<Cell> cell;

  std::optional<Change> lastChange;
  uint64_t videoWrites = 0;
  uint64_t dacWrites = 0;
  uint64_t portReads = 0;
  uint64_t polls = 0;
  uint64_t delays = 0;
  uint64_t clockUs = 0;

  // The game port since its last firing: the reads, and per axis (A X, A Y, B X, B Y)
  // the reads its bit stays 1 (GamePort::runsForever without a stick, 0 before the
  // first firing); the button bits 4-7 as they stand (0 while held).
  uint64_t readsSinceFiring = 0;
  std::array<uint64_t, 4> oneShots{};
  uint8_t buttonBits = 0xF0;

  struct HeapState {
    uint32_t capacity = 0;
    uint32_t inUse = 0;
    std::vector<uint32_t> blocks;  // the sizes of the blocks in use, the largest first
    friend bool operator==(const HeapState&, const HeapState&) = default;
  };
  HeapState nearHeap;
  HeapState farHeap;

  Speed speed;
  bool paused = false;
  size_t changesHeld = 0;   // at the call the demo is in
  size_t changesShown = 0;  // of those
  std::optional<LiveRun::ReplayProgress> replay;
  friend bool operator==(const Inspection&, const Inspection&) = default;
};

// Looks at the machine and the run, once a frame; keeps the DAC as it last saw it, to
// mark what changed since.
class Inspector {
 public:
  Inspection look(const Machine& machine, const LiveCalls& calls, std::optional<PointerAt> pointer);

 private:
  std::optional<DacTable> lastDac_;
};

}  // namespace pc
