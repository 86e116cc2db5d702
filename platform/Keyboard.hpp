#pragma once
// The keyboard: the BIOS buffer of keystrokes.
//
// readKey takes the next code without echo, waiting for a key if none is queued. A key
// without a character code (arrows, function keys, ...) gives two codes: 0, then its
// scan code.

#include <cstdint>

#include "machine/RandomState.hpp"
#include "platform/Host.hpp"

// Nonzero while a code waits to be read.
inline int keyPending();
int readKey();

// Discards every pending code, both codes of a two-code key included.
void flushKeys();
// Waits until a key is pending, without reading it.
void waitKey();

namespace pc::detail {
// What a poll through the host leaves: the polls it lends from now on, and whether a
// key waits.
struct HostPoll {
  int32_t pollsLent;
  int keyPending;
};
// A keyboard poll that the host takes part in, given the random generator's state as
// the caller holds it, which it puts in place for the host to see the machine whole.
// Because the poll takes the state, a demo's loop needs the state on every path, and
// the compiler keeps it in a register from pass to pass rather than storing it and
// loading it back after every store of the loop.
HostPoll pollThroughHost(uint32_t randomState);
}  // namespace pc::detail

// The demos' busiest call, so it is defined here: a poll that the host lent (see
// Host.hpp) is answered in line, with no call at all. Keys arrive only in the host's
// calls, and no polls stay lent while a key waits, so a lent poll finds none.
inline int keyPending() {
  if (pc::lentPolls > 0) {
    --pc::lentPolls;
    return 0;
  }
  pc::detail::HostPoll poll = pc::detail::pollThroughHost(pc::randomState);
  pc::lentPolls = poll.pollsLent;
  return poll.keyPending;
}
