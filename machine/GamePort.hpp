#pragma once
// The game port at 201h with two analogue joysticks, A and B.
//
//   write 201h  fires the four one-shots (A X, A Y, B X, B Y)
//   read 201h   bits 0-3: 1 while the one-shot of A X, A Y, B X, B Y runs
//               bits 4-7: buttons A1, A2, B1, B2, 0 while held
//
// The one-shots are timed in port reads, not in wall time, so a timing loop gives the
// same counts on every machine and in every run: after a firing, the bit of an attached
// axis reads 1 for oneShotReads(position) reads and 0 after that. An axis whose stick is
// not attached never runs out. Positions run from 0 (left, top) to 1 (right, bottom).
//
// The BIOS joystick service reports positions on its own scale, matched to the mode 13h
// screen: X from 1 to 319 and Y from 1 to 199 (centre 160, 100), 0 for no stick.

#include <array>
#include <cstdint>

namespace pc {

enum class Stick : uint8_t { A = 0, B = 1 };

// Reads for which an attached axis bit stays 1: 1 at position 0, 500 at the centre,
// 1000 at position 1.
uint16_t oneShotReads(double position);
inline constexpr uint16_t oneShotFullScale = 1000;

// The BIOS position of an attached axis: X 1..319, Y 1..199.
uint16_t biosPositionX(double position);
uint16_t biosPositionY(double position);

class GamePort {
 public:
  void attach(Stick stick, double x, double y);
  void detach(Stick stick);
  bool attached(Stick stick) const { return sticks_[index(stick)].attached; }
  // button: 0 A1, 1 A2, 2 B1, 3 B2. A press stays in the port until a read of the port
  // or of the BIOS has seen it: a release that comes before is held back until then,
  // so a click shorter than the host's look at the mouse still reaches the demo.
  void setButton(int button, bool held);

  void fire();
  // How often the sticks' positions have been asked for (the one-shots fired, the BIOS
  // asked for the positions): a host tells from it whether the demo reads the sticks.
  uint64_t positionQueries() const { return positionQueries_; }
  // One read: the bits as they stand, then the read is counted. The axis bits change
  // only when a one-shot runs out, so most reads cost a comparison.
  uint8_t read() {
    uint8_t bits = uint8_t(axisBits_ | buttonBits_);
    if (++readsSinceFiring_ >= nextRunOut_) afterRead();
    return bits;
  }

  // What the BIOS service asks of the port: the positions of the four axes in axis
  // order (0 for an axis with no stick), counted as a query.
  std::array<uint16_t, 4> biosPositions();
  // The button bits as the BIOS reads them (a read that sees a held-back press).
  uint8_t readButtons() {
    uint8_t bits = buttonBits_;
    releaseSeenPresses();
    return bits;
  }
  // The button bits, looked at without reading the port.
  uint8_t buttonBits() const { return buttonBits_; }

  // For an inspector of the machine, looked at without reading the port: the reads of
  // the port so far, those since it was last fired, and per axis (A X, A Y, B X, B Y)
  // the reads after a firing for which its bit reads 1 (0 before the first firing,
  // runsForever for an axis without a stick).
  static constexpr uint64_t runsForever = UINT64_MAX;
  uint64_t reads() const { return readsBeforeFiring_ + readsSinceFiring_; }
  uint64_t readsSinceFiring() const { return readsSinceFiring_; }
  uint64_t oneShotLength(int axis) const { return runOutAfter_[unsigned(axis) & 3u]; }

 private:
  struct StickState {
    bool attached = false;
    double x = 0.5;
    double y = 0.5;
  };
  static int index(Stick stick) { return int(stick); }
  void updateAxisBits();
  // The slow part of a read: an axis ran out, or a press was waiting to be seen.
  void afterRead();
  void releaseSeenPresses();

  std::array<StickState, 2> sticks_{};
  uint8_t buttonBits_ = 0xF0;     // bits 4-7, 0 while held
  uint8_t unseenPresses_ = 0;     // buttons pressed since the last read, as bits 4-7
  uint8_t heldBackReleases_ = 0;  // of those, the ones already let go
  // Per axis, the reads after a firing for which its bit reads 1: 0 until the port is
  // first fired, runsForever without a stick.
  std::array<uint64_t, 4> runOutAfter_{};
  uint64_t readsSinceFiring_ = 0;
  uint64_t readsBeforeFiring_ = 0;  // the reads up to the last firing
  // The next of runOutAfter_ still ahead; 0 while a press waits to be seen, so that the
  // next read takes the slow path.
  uint64_t nextRunOut_ = runsForever;
  uint8_t axisBits_ = 0;
  uint64_t positionQueries_ = 0;
};

}  // namespace pc
