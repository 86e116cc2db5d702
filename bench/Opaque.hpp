#pragma once
// Calls that the optimiser cannot see into: compiled apart from the loops that make
// them, so a bare loop keeps the call that it stands in for.

namespace bench {

// Always 0: the bare loops' stand-in for a keyboard poll.
int noKeyPending();

}  // namespace bench
