// DeferredSignals in a child process of the test's own: a signal that would end the
// process is noted and the process goes on until it ends itself by that signal; a
// second one ends it at once; an ignored one stays ignored; and a fault of the
// process's own (an illegal instruction) is never held back, since it cannot go on.
// Signals held twice at once (a recording during a saved run) are held until both let
// go, and then no longer. A give-back (the terminal's) runs once before a signal ends
// the process, however it ends it, and never for a signal that is only noted.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <optional>
#include <string>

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

TEST(DeferredSignalsTest, HeldTwiceAtOnceTheSecondSignalStillEndsTheProcess) {
  for (bool innerEnded : {false, true}) {
    SCOPED_TRACE(innerEnded ? "the inner one ended" : "both live");
    static bool endInner;
    endInner = innerEnded;
    std::optional<int> status = inChild([] {
      pc::DeferredSignals outer;
      std::optional<pc::DeferredSignals> inner;
      inner.emplace();
      if (endInner) inner.reset();
      raise(SIGUSR1);
      if (pc::DeferredSignals::pending() != SIGUSR1) _exit(1);
      raise(SIGUSR2);
    });
    EXPECT_TRUE(endedBy(status, SIGUSR2)) << (status ? *status : -1);
  }
}

TEST(DeferredSignalsTest, OnceTheLastLetsGoASignalEndsTheProcessAtOnce) {
  std::optional<int> status = inChild([] {
    {
      pc::DeferredSignals outer;
      pc::DeferredSignals inner;
    }
    raise(SIGUSR1);
  });
  EXPECT_TRUE(endedBy(status, SIGUSR1)) << (status ? *status : -1);
}

int givenBackTo = -1;  // the write end of the child's pipe to the test
void giveBack() { [[maybe_unused]] ssize_t written = write(givenBackTo, "given back;", 11); }

struct Ended {
  std::optional<int> status;
  std::string told;  // what the child wrote to the pipe, its give-back's words among it
};

// As inChild, with what the child writes to givenBackTo.
Ended inChildTelling(void (*body)()) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return {};
  givenBackTo = ends[1];
  Ended ended{inChild(body), ""};
  close(ends[1]);
  char bytes[256];
  ssize_t got = 0;
  while ((got = read(ends[0], bytes, sizeof bytes)) > 0) ended.told.append(bytes, size_t(got));
  close(ends[0]);
  return ended;
}

void tell(const char* what) { [[maybe_unused]] ssize_t written = write(givenBackTo, what, strlen(what)); }

TEST(DeferredSignalsTest, AGiveBackRunsOnceBeforeASignalEndsTheProcess) {
  struct Case {
    const char* name;
    void (*body)();
    int endedBy;  // 0: the child went on
    const char* told;
  } cases[] = {
      {"a signal while none are held",
       [] {
         pc::addGiveBack(giveBack);
         raise(SIGTERM);
       },
       SIGTERM, "given back;"},
      {"a held signal, ended by endByPendingSignal",
       [] {
         pc::addGiveBack(giveBack);
         pc::DeferredSignals deferred;
         raise(SIGHUP);
         tell("noted;");
         pc::endByPendingSignal();
       },
       SIGHUP, "noted;given back;"},
      {"a second signal while held",
       [] {
         pc::addGiveBack(giveBack);
         pc::DeferredSignals deferred;
         raise(SIGINT);
         tell("noted;");
         raise(SIGQUIT);
       },
       SIGQUIT, "noted;given back;"},
      {"a fault of the process's own",
       [] {
         pc::addGiveBack(giveBack);
         pc::DeferredSignals deferred;
         __builtin_trap();
       },
       SIGILL, "given back;"},
      {"registered twice, then a signal",
       [] {
         pc::addGiveBack(giveBack);
         pc::addGiveBack(giveBack);
         raise(SIGRTMIN);
       },
       SIGRTMIN, "given back;"},
      {"removed before the signal",
       [] {
         pc::addGiveBack(giveBack);
         pc::removeGiveBack(giveBack);
         raise(SIGTERM);
       },
       SIGTERM, ""},
      {"removed while held, the signal noted",
       [] {
         pc::addGiveBack(giveBack);
         {
           pc::DeferredSignals deferred;
           raise(SIGTERM);
           pc::removeGiveBack(giveBack);
         }
         tell("went on;");
         pc::endByPendingSignal();
       },
       SIGTERM, "went on;"},
      {"an ignored signal",
       [] {
         signal(SIGHUP, SIG_IGN);
         pc::addGiveBack(giveBack);
         raise(SIGHUP);
         tell("went on;");
       },
       0, "went on;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ended ended = inChildTelling(c.body);
    ASSERT_TRUE(ended.status.has_value()) << "the child still ran";
    if (c.endedBy == 0) {
      EXPECT_TRUE(WIFEXITED(*ended.status) && WEXITSTATUS(*ended.status) == wentOn) << *ended.status;
    } else {
      EXPECT_TRUE(endedBy(ended.status, c.endedBy)) << *ended.status;
    }
    EXPECT_EQ(ended.told, c.told);
  }
}

}  // namespace
