// DeferredSignals in a child process of the test's own: a signal that would end the
// process is noted and the process goes on until it ends itself by that signal; a
// second one ends it at once; an ignored one stays ignored; and a fault of the
// process's own (an illegal instruction) is never held back, since it cannot go on.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <optional>

#include "hosts/common/DeferredSignals.hpp"
#include "tests/support/Waiting.hpp"

namespace {

constexpr int wentOn = 7;  // the child's status when it returns from the case

// The child's wait status, or none when it still ran after five seconds (then killed).
std::optional<int> inChild(void (*body)()) {
  pid_t child = fork();
  if (child == 0) {
    body();
    _exit(wentOn);
  }
  if (child < 0) return std::nullopt;
  int status = 0;
  if (!pctest::eventually([&] { return waitpid(child, &status, WNOHANG) == child; }, std::chrono::seconds(5),
                          std::chrono::milliseconds(2))) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return std::nullopt;
  }
  return status;
}

bool endedBy(std::optional<int> status, int signalNumber) {
  return status && WIFSIGNALED(*status) && WTERMSIG(*status) == signalNumber;
}

TEST(DeferredSignalsTest, ASentSignalIsNotedAndEndsTheProcessOnlyWhenAskedTo) {
  for (int signalNumber : {SIGTERM, SIGUSR1, SIGALRM, SIGPIPE, SIGXCPU, SIGSEGV, SIGRTMIN}) {
    SCOPED_TRACE(signalNumber);
    static int sent;
    sent = signalNumber;
    std::optional<int> status = inChild([] {
      pc::DeferredSignals deferred;
      raise(sent);
      if (pc::DeferredSignals::pending() != sent) _exit(1);
      pc::endByPendingSignal();
      _exit(2);
    });
    EXPECT_TRUE(endedBy(status, signalNumber)) << (status ? *status : -1);
  }
}

TEST(DeferredSignalsTest, ASecondSignalEndsTheProcessAtOnce) {
  std::optional<int> status = inChild([] {
    pc::DeferredSignals deferred;
    raise(SIGUSR1);
    raise(SIGUSR2);
  });
  EXPECT_TRUE(endedBy(status, SIGUSR2)) << (status ? *status : -1);
}

TEST(DeferredSignalsTest, AnIgnoredSignalStaysIgnored) {
  std::optional<int> status = inChild([] {
    signal(SIGHUP, SIG_IGN);
    pc::DeferredSignals deferred;
    raise(SIGHUP);
    if (pc::DeferredSignals::pending() != 0) _exit(1);
  });
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == wentOn) << *status;
}

TEST(DeferredSignalsTest, AFaultOfTheProcesssOwnIsNotHeldBack) {
  std::optional<int> status = inChild([] {
    pc::DeferredSignals deferred;
    __builtin_trap();  // an illegal instruction: SIGILL from the processor
  });
  ASSERT_TRUE(status.has_value()) << "the process still ran after its fault";
  EXPECT_TRUE(endedBy(status, SIGILL)) << *status;
}

}  // namespace
