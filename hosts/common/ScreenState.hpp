#pragma once
// What the machine shows, kept to tell cheaply whether its screen has changed since the
// host last showed it: the mode, the shown part of the video window, the DAC and the
// text screen with its cursor. Comparing it costs a few microseconds, far less than
// drawing the picture.

#include <array>
#include <cstdint>

#include "hosts/common/TerminalMirror.hpp"
#include "machine/Machine.hpp"

namespace pc {

class ScreenState {
 public:
  // Whether the machine shows what this state holds.
  bool matches(const Machine& machine) const;
  void take(const Machine& machine);

 private:
  bool taken_ = false;
  uint8_t mode_ = 0;
  std::array<uint8_t, screenBytes> pixels_{};
  DacTable dac_{};
  TextPicture text_;
};

}  // namespace pc
