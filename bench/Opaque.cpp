#include "bench/Opaque.hpp"

namespace bench {

namespace {
int keyWaiting = 0;
}

// Kept out of every optimisation across functions, link-time ones included: without
// noipa the whole-program optimiser sees that it returns a constant and folds the call
// away.
__attribute__((noipa)) int noKeyPending() { return keyWaiting; }

}  // namespace bench
