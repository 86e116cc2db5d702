#pragma once
// The VGA DAC: 256 colour registers, each a red, green and blue intensity of 6 bits.
//
//   3C8h write  index of the entry to write next; the component step restarts at red
//   3C7h write  index of the entry to read next; the component step restarts at red
//   3C9h write  stores red, green, blue of the write entry in turn (low 6 bits kept);
//               after blue the write index moves to the next entry
//   3C9h read   gives red, green, blue of the read entry in turn; after blue the read
//               index moves to the next entry
// The indices are 8-bit, so the auto-increment wraps from 255 to 0.

#include <array>
#include <cstdint>

namespace pc {

struct DacEntry {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  friend bool operator==(const DacEntry&, const DacEntry&) = default;
};

using DacTable = std::array<DacEntry, 256>;

class Dac {
 public:
  void setWriteIndex(uint8_t index);
  void setReadIndex(uint8_t index);
  void writeData(uint8_t value);
  uint8_t readData();

  const DacTable& entries() const { return entries_; }
  DacEntry& entry(uint8_t index) { return entries_[index]; }
  void loadDefaultPalette();

 private:
  DacTable entries_{};
  uint8_t writeIndex_ = 0;
  uint8_t readIndex_ = 0;
  uint8_t writeComponent_ = 0;  // 0 red, 1 green, 2 blue
  uint8_t readComponent_ = 0;
};

// The palette that a mode set loads: 0-15 the sixteen text colours (0 black, 1 blue,
// 2 green, 4 red, 7 light grey, 14 yellow, ...), 16-31 a grey ramp, 32-247 hue wheels
// at three intensities and three saturations, 248-255 black.
const DacTable& defaultPalette();

}  // namespace pc
