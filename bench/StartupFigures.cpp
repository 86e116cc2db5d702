// Prints what starting a process costs, side by side: a hello-world C++ program and a
// headless demo run to its exit snapshot (bench/startup-figures.sh). Each is started
// many times, turn about, with fork and exec; the fastest and the median wall times
// are printed, and their ratio.
//
// Usage: startup_figures RUNS HELLO DEMO SCRIPT OUTPUT_FOLDER

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Starts two programs alternately, waits for each to end and compares their wall times. The first
// inherits this process's environment, while the second gets an edited copy that names its script
// and output folder. Each run adds one time to its program's list, and the summary is printed only
// after all runs have succeeded, since a failed start or exit ends the whole process.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The clock covers the spawn and the wait for the child's end. Preparing the redirection of its
// output to /dev/null stays outside.
double runOnceMs(const std::string& program, char** environment) {
  char* arguments[] = {const_cast<char*>(program.c_str()), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  Clock::time_point start = Clock::now();
  pid_t child = 0;
  if (posix_spawn(&child, program.c_str(), &actions, nullptr, arguments, environment) != 0) {
    std::fprintf(stderr, "startup_figures: cannot start %s\n", program.c_str());
    std::exit(1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  posix_spawn_file_actions_destroy(&actions);
  // Death by a signal and a nonzero exit code both count as failure, so a broken run can't pass
  // for a fast one.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "startup_figures: %s ended with status %d\n", program.c_str(), status);
    std::exit(1);
  }
  return ms;
}

// Both figures need at least one stored time.
struct Times {
  std::vector<double> ms;
  double fastest() const { return *std::min_element(ms.begin(), ms.end()); }
  // Sorts a copy, so the times keep their run order. Five runs give the third smallest, and four
  // runs also give the third, the upper of the middle two.
  double median() const {
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    return sorted[sorted.size() / 2];
  }
};

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: %s RUNS HELLO DEMO SCRIPT OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  int runs = std::atoi(argv[1]);
  std::vector<std::string> variables;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    std::string text = *variable;
    // Finding the prefix at position 0 drops inherited PCSIM_ settings, so only the two added
    // below reach the demo.
    if (text.rfind("PCSIM_", 0) != 0) variables.push_back(text);
  }
  variables.push_back(std::string("PCSIM_SCRIPT=") + argv[4]);
  variables.push_back(std::string("PCSIM_OUT=") + argv[5]);
  // These pointers lead into the strings of variables, so that vector must not grow or change once
  // they are taken. The closing null marks the end for posix_spawn.
  std::vector<char*> demoEnvironment;
  for (std::string& text : variables) demoEnvironment.push_back(text.data());
  demoEnvironment.push_back(nullptr);

  Times hello;
  Times demo;
  for (int run = 0; run < runs; ++run) {
    hello.ms.push_back(runOnceMs(argv[2], environ));
    demo.ms.push_back(runOnceMs(argv[3], demoEnvironment.data()));
  }
  std::printf("%-34s %8s %8s\n", "process, start to end", "fastest", "median");
  std::printf("%-34s %6.2f ms %6.2f ms\n", "hello world (C++, iostream)", hello.fastest(), hello.median());
  std::printf("%-34s %6.2f ms %6.2f ms\n", "headless figure to its exit snapshot", demo.fastest(), demo.median());
  std::printf("%-34s %7.2fx %7.2fx   (target: at most 3x)\n", "ratio", demo.fastest() / hello.fastest(),
              demo.median() / hello.median());
  return 0;
}
