// The allocations per pass of every demo's loops: each demo, built with a main() that
// counts allocations (LoopAllocations.cpp), is run twice from the same script with its
// loops running for a short and a long time. What the longer run allocated more,
// divided by the polls it made more, is the allocations per pass; a demo that allocates
// only at its start gives 0. Kept in the counters "perPass:NAME".

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct LoopScript {
  const char* demo;
  const char* argument;  // nullptr for none
  // Each "@" is how long a loop runs, 10 ms or 60 ms; each "#" the same for a loop
  // that delays a pass, 100 ms or 1 s.
  const char* script;
};

// The demos with a loop, walked through every one of their loops.
const LoopScript loopScripts[] = {
    {"figure", nullptr, "wait @\nkey x\n"},
    {"primdirect", nullptr, "wait @\nkey a\nwait @\nkey b\nwait @\nkey c\n"},
    {"primitives", nullptr, "wait @\nkey a\nwait @\nkey b\nwait @\nkey c\n"},
    {"ball", nullptr, "wait @\nkey a\nwait #\nkey x\n"},
    {"clipball", nullptr, "wait @\nkey a\nwait #\nkey x\n"},
    {"palette", nullptr, "wait @\nkey x\nwait #\nkey x\n"},
    {"joymon", "1", "stick A 0.5 0.5\nstick B 0.3 0.7\nwait @\nkey x\n"},
    {"joysketch", nullptr, "stick A 0.5 0.5\nwait @\nstick A 0.6 0.4\nwait @\nkey x\n"},
    {"portbits", nullptr, "stick A 0.5 0.5\nwait #\nkey x\n"},
};

struct LoopRun {
  uint64_t allocations = 0;
  uint64_t polls = 0;
};

std::string withDurations(const char* script, const char* polling, const char* delaying) {
  std::string text;
  for (const char* p = script; *p != '\0'; ++p) {
    if (*p == '@') {
      text += polling;
    } else if (*p == '#') {
      text += delaying;
    } else {
      text += *p;
    }
  }
  return text;
}

// Runs the counting build of the demo and reads its one line of figures.
std::optional<LoopRun> runLoops(const std::filesystem::path& program, const LoopScript& loop,
                                const std::string& script) {
  int output[2];
  if (pipe(output) != 0) return std::nullopt;
  std::string programText = program.string();
  std::string scriptText = script;
  std::string argumentText = loop.argument != nullptr ? loop.argument : "";
  std::vector<char*> arguments{programText.data(), scriptText.data()};
  if (loop.argument != nullptr) arguments.push_back(argumentText.data());
  arguments.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, output[0]);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child;
  int spawned = posix_spawn(&child, programText.c_str(), &actions, nullptr, arguments.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(output[1]);
  if (spawned != 0) {
    close(output[0]);
    return std::nullopt;
  }
  std::string line;
  char buffer[256];
  ssize_t got;
  while ((got = read(output[0], buffer, sizeof buffer)) > 0) line.append(buffer, size_t(got));
  close(output[0]);
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  LoopRun run;
  int demoStatus = 0;
  if (std::sscanf(line.c_str(), "allocations %" SCNu64 " polls %" SCNu64 " status %d", &run.allocations, &run.polls,
                  &demoStatus) != 3 ||
      demoStatus != 0) {
    return std::nullopt;
  }
  return run;
}

void demoLoopAllocations(benchmark::State& state) {
  const std::filesystem::path folder = PCSIM_LOOPS_FOLDER;
  for (auto _ : state) {
    for (const LoopScript& loop : loopScripts) {
      const std::filesystem::path program = folder / loop.demo;
      auto shortRun = runLoops(program, loop, withDurations(loop.script, "10ms", "100ms"));
      auto longRun = runLoops(program, loop, withDurations(loop.script, "60ms", "1s"));
      if (!shortRun || !longRun || longRun->polls <= shortRun->polls) {
        state.SkipWithError((std::string(loop.demo) + " did not run its loops to the end").c_str());
        return;
      }
      double more = double(longRun->allocations) - double(shortRun->allocations);
      state.counters[std::string("perPass:") + loop.demo] = more / double(longRun->polls - shortRun->polls);
    }
  }
}
BENCHMARK(demoLoopAllocations)->Iterations(1)->Repetitions(1);

}  // namespace
