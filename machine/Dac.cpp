#include "machine/Dac.hpp"

#include <algorithm>
#include <cmath>

#include "machine/ChangeWatch.hpp"

namespace pc {

void Dac::setWriteIndex(uint8_t index) {
  writeIndex_ = index;
  writeComponent_ = 0;
}

void Dac::setReadIndex(uint8_t index) {
  readIndex_ = index;
  readComponent_ = 0;
}

void Dac::writeData(uint8_t value) {
  DacEntry& target = entries_[writeIndex_];
  uint8_t sixBits = value & 0x3F;
  uint8_t* component = writeComponent_ == 0 ? &target.red : writeComponent_ == 1 ? &target.green : &target.blue;
  uint8_t before = *component;
  *component = sixBits;
  if (changeWatch.on && changeWatch.watcher != nullptr) [[unlikely]] {
    changeWatch.watcher({Change::Kind::dac, writeIndex_, writeComponent_, before, sixBits, changeWatch.site},
                        changeWatch.context);
  }
  if (++writeComponent_ == 3) {
    writeComponent_ = 0;
    ++writeIndex_;
  }
}

uint8_t Dac::readData() {
  const DacEntry& source = entries_[readIndex_];
  uint8_t value = readComponent_ == 0 ? source.red : readComponent_ == 1 ? source.green : source.blue;
  if (++readComponent_ == 3) {
    readComponent_ = 0;
    ++readIndex_;
  }
  return value;
}

void Dac::loadDefaultPalette() { entries_ = defaultPalette(); }

namespace {

DacTable buildDefaultPalette() {
  DacTable table{};
  // The sixteen text colours: bit 0 blue, bit 1 green, bit 2 red, bit 3 bright; colour 6
  // is brown rather than dark yellow.
  for (int i = 0; i < 16; ++i) {
    uint8_t base = (i & 8) ? 21 : 0;
    uint8_t full = (i & 8) ? 63 : 42;
    table[i] = {uint8_t((i & 4) ? full : base), uint8_t((i & 2) ? full : base), uint8_t((i & 1) ? full : base)};
  }
  table[6] = {42, 21, 0};
  // A grey ramp from black to white.
  for (int i = 0; i < 16; ++i) {
    uint8_t level = uint8_t(std::lround(i * 63.0 / 15.0));
    table[16 + i] = {level, level, level};
  }
  // Nine wheels of 24 hues: intensity high, medium, low, each strong, pale and paler.
  const double intensities[3] = {63.0, 28.0, 16.0};
  const double saturations[3] = {1.0, 0.5, 0.3};
  int index = 32;
  for (double intensity : intensities) {
    for (double saturation : saturations) {
      for (int hue = 0; hue < 24; ++hue) {
        // Hue runs blue, magenta, red, yellow, green, cyan and back to blue.
        double angle = hue / 24.0 * 6.0;
        auto channel = [&](double centre) {
          double distance = std::fabs(std::fmod(angle - centre + 9.0, 6.0) - 3.0);
          double strength = std::clamp(2.0 - distance, 0.0, 1.0);  // 1 near, 0 far
          double low = intensity * (1.0 - saturation);
          return uint8_t(std::lround(low + (intensity - low) * strength));
        };
        table[index++] = {channel(2.0), channel(4.0), channel(0.0)};
      }
    }
  }
  return table;  // 248 to 255 stay black
}

}  // namespace

const DacTable& defaultPalette() {
  static const DacTable table = buildDefaultPalette();
  return table;
}

}  // namespace pc
