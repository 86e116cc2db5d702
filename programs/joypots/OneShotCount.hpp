#pragma once
#include <array>
#include <cstdint>

// Counts, for each axis of the game port (A X, A Y, B X, B Y), the reads of port 201h
// in which its one-shot bit is 1, from a firing that the caller has already made.
// Each read is counted before it is tested, so there is always at least one read, and
// the loop ends at the first read with all four axis bits clear or after 65536 reads.
// Counts are 16-bit and wrap: an axis whose bit is 1 on all 65536 reads counts 0.
// Interrupts are left as they are.
std::array<uint16_t, 4> countOneShotReads();
