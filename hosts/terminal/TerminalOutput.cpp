#include "hosts/terminal/TerminalOutput.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace pc {

namespace {

// Each write is this long at most, so that a stop asked for meanwhile is seen soon.
constexpr size_t mostAtOnce = 16384;
// A descriptor that does block (standard output itself, where it could not be opened
// again) is written only this much after poll finds room: the terminal wakes a writer
// once at least this much room is free.
constexpr size_t blockingAtOnce = 256;
// How often a wait for room looks at the stop flag.
constexpr int stopLookMs = 20;

long msUntil(const timespec& deadline) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  long ms = (deadline.tv_sec - now.tv_sec) * 1000 + (deadline.tv_nsec - now.tv_nsec) / 1'000'000;
  return ms < 0 ? 0 : ms;
}

}  // namespace

int openNonBlockingOutput() {
  if (isatty(STDOUT_FILENO) == 0) return -1;
  // Opening the terminal's device again gives a file description of its own, whose
  // O_NONBLOCK changes nothing for the other processes that share standard output.
  char name[256];
  if (ttyname_r(STDOUT_FILENO, name, sizeof name) == 0) {
    int descriptor = ::open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor >= 0) return descriptor;
  }
  return ::open("/proc/self/fd/1", O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}

timespec deadlineAfterMs(long milliseconds) {
  timespec at{};
  clock_gettime(CLOCK_MONOTONIC, &at);
  at.tv_sec += milliseconds / 1000;
  at.tv_nsec += (milliseconds % 1000) * 1'000'000;
  if (at.tv_nsec >= 1'000'000'000) {
    at.tv_sec += 1;
    at.tv_nsec -= 1'000'000'000;
  }
  return at;
}

size_t writeUntil(int descriptor, const char* data, size_t length, const timespec& deadline,
                  const std::atomic<int>* stop, const std::atomic<int>* stopToo) {
  if (descriptor < 0) return 0;
  int flags = fcntl(descriptor, F_GETFL);
  bool blocks = flags < 0 || (flags & O_NONBLOCK) == 0;
  size_t done = 0;
  bool roomSeen = !blocks;
  while (done < length) {
    if ((stop != nullptr && *stop != 0) || (stopToo != nullptr && *stopToo != 0)) break;
    if (roomSeen) {
      size_t most = blocks ? blockingAtOnce : mostAtOnce;
      size_t chunk = length - done < most ? length - done : most;
      ssize_t written = ::write(descriptor, data + done, chunk);
      if (written > 0) {
        done += size_t(written);
        roomSeen = !blocks;
        continue;
      }
      if (written < 0 && errno == EINTR) continue;
      if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK) break;  // gone
    }
    long left = msUntil(deadline);
    if (left <= 0) break;
    pollfd room{descriptor, POLLOUT, 0};
    int polled = poll(&room, 1, int(left < stopLookMs ? left : stopLookMs));
    if (polled < 0 && errno != EINTR) break;
    if (polled > 0) {
      if ((room.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) break;
      roomSeen = true;
    }
  }
  return done;
}

}  // namespace pc
