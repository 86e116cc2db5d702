/*
 * Repeats a check until it holds or time runs out, on a clock that system time changes don't
 * affect.
 */
#include "tests/support/Waiting.hpp"

#include <thread>

namespace pctest {

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout,
                std::chrono::milliseconds pollEvery) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Read before the condition, so the last check starts after the deadline.
    bool past = std::chrono::steady_clock::now() >= deadline;
    if (condition()) return true;
    if (past) return false;
    std::this_thread::sleep_for(pollEvery);
  }
}

}  // namespace pctest
