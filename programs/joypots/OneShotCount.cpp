/*
 * Polls the game port after a firing and adds each axis bit to its own counter.
 */
#include "programs/joypots/OneShotCount.hpp"

#include "platform/Hardware.hpp"

std::array<uint16_t, 4> countOneShotReads() {
  std::array<uint16_t, 4> counts{};
  uint16_t reads = 0;
  uint8_t bits = 0;
  do {
    bits = inPort(gamePortAddress);  // port 201h
    for (int axis = 0; axis < 4; ++axis) {
      counts[axis] = uint16_t(counts[axis] + ((bits >> axis) & 1));
    }
    // The wrap from 65535 to 0 is the timeout that the loop condition tests.
    reads = uint16_t(reads + 1);
  } while ((bits & 0x0F) != 0 && reads != 0);
  return counts;
}
