#pragma once
// The processes of the machine as /proc tells them, for tests that check what a run
// left behind.

#include <sys/types.h>

#include <vector>

namespace pctest {

// The processes whose parent is the given one, running or not yet waited for.
std::vector<pid_t> childrenOf(pid_t parent);

}  // namespace pctest
