// The keyboard services (Keyboard.hpp): the BIOS buffer of the one machine, with the
// host called at every poll that it has not lent and at every wait for a key.

#include "platform/Keyboard.hpp"

#include "machine/Machine.hpp"
#include "platform/Host.hpp"

using pc::machine;

// Never in line: the state reaches it as an argument (see Keyboard.hpp).
__attribute__((noinline)) pc::detail::HostPoll pc::detail::pollThroughHost(uint32_t randomState) {
  pc::randomState = randomState;
  pc::host().pollInput();
  endLoanWhileKeyWaits();
  return {pc::lentPolls, machine().keyboard.pending() ? 1 : 0};
}

int readKey() {
  pc::host().pollInput();
  if (!machine().keyboard.pending()) pc::host().waitForInput();
  int code = machine().keyboard.read();
  pc::detail::endLoanWhileKeyWaits();
  return code < 0 ? 0 : code;
}

void flushKeys() {
  while (keyPending()) readKey();
}

void waitKey() {
  while (!keyPending()) {
  }
}
