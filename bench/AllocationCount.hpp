#pragma once
// Counts the allocations of the process: every operator new. The machine's heaps keep
// a record of each block they hand out, so a heap allocation is counted too.

#include <cstdint>

namespace bench {

uint64_t allocationsSoFar();

}  // namespace bench
