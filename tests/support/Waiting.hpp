#pragma once
// The one way a test waits: for a condition, never for a fixed time. A test that acts on
// a running program (a key, a click, a signal) first waits until the program shows that
// it is ready for it (a window, a title, a line on standard error, a file), so that the
// test holds on a busy machine as on an idle one.

#include <chrono>
#include <functional>

namespace pctest {

using namespace std::chrono_literals;

// Polls the condition every pollEvery until it holds or the timeout passes; whether it
// held. The condition is asked once more at the timeout, so that a slow poll is not
// taken for a failure.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 20s,
                std::chrono::milliseconds pollEvery = 20ms);

}  // namespace pctest
