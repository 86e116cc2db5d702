#pragma once
// The state of the runtime's pseudo-random generator: the runtime's, not a device's,
// kept beside the machine and set back to 1 with it (Machine::reset). A variable of its
// own, so that the demos' busiest calls (randomNumber, keyPending) reach it in line
// without the whole machine's declarations.

#include <cstdint>

namespace pc {

extern uint32_t randomState;

}  // namespace pc
