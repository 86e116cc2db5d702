#pragma once
// The keyboard: the BIOS buffer of keystrokes.
//
// readKey takes the next code without echo, waiting for a key if none is queued. A key
// without a character code (arrows, function keys, ...) gives two codes: 0, then its
// scan code.

#include "Host.hpp"
#include "machine/Machine.hpp"

// Nonzero while a code waits to be read.
inline int keyPending();
int readKey();

// Discards every pending code, both codes of a two-code key included.
void flushKeys();
// Waits until a key is pending, without reading it.
void waitKey();

namespace pc::detail {
// A keyboard poll that the host takes part in.
int keyPendingThroughHost();
}  // namespace pc::detail

// The demos' busiest call, so it is defined here: a poll that the host lent (see
// Host.hpp) is answered from the keyboard buffer in line, with no call at all.
inline int keyPending() {
  if (pc::pollsWithoutHost > 0) {
    --pc::pollsWithoutHost;
    return pc::machine().keyboard.pending() ? 1 : 0;
  }
  return pc::detail::keyPendingThroughHost();
}
