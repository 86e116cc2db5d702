#include "Opaque.hpp"

namespace bench {

namespace {
int keyWaiting = 0;
}

int noKeyPending() { return keyWaiting; }

}  // namespace bench
