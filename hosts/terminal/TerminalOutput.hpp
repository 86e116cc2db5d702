#pragma once
// Writes to the terminal that never wait on it for long. A terminal that stops reading
// (a stalled link, a suspended emulator, Ctrl+S) fills its output queue, and a plain
// write then waits until it drains, for ever if it never does; such a write also holds
// the terminal's write lock, so that every other write to it, a signal handler's among
// them, waits behind it. These writes go through a file description of their own on the
// same terminal, opened with O_NONBLOCK (the shell's description of standard output is
// left as it is), and wait for room with poll, up to a deadline: what the terminal has
// not taken by then is dropped. Everything here is async-signal-safe.

#include <atomic>
#include <cstddef>
#include <ctime>

namespace pc {

// A descriptor for the terminal on standard output whose writes never block, or -1
// when standard output is no terminal or cannot be opened again.
int openNonBlockingOutput();

// The CLOCK_MONOTONIC time that many milliseconds from now.
timespec deadlineAfterMs(long milliseconds);

// Writes data to descriptor, waiting for room until deadline at most, and stops early
// once *stop or *stopToo is non-zero (looked at often while it waits). Returns how many
// bytes were written: length when all were.
size_t writeUntil(int descriptor, const char* data, size_t length, const timespec& deadline,
                  const std::atomic<int>* stop = nullptr, const std::atomic<int>* stopToo = nullptr);

}  // namespace pc
