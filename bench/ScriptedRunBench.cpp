// A whole scripted run of all eleven demos through the headless host: each built demo
// started as a process with a short script that walks it through its phases to its
// end. The figure is the wall time of the whole round; each demo's share is kept in a
// counter "ms:NAME".

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/Measurements.hpp"

extern char** environ;

namespace {

struct ScriptedDemo {
  const char* name;
  const char* argument;  // nullptr for none
  const char* script;
};

const ScriptedDemo demos[] = {
    {"figure", nullptr, "wait 10ms\nkey x\n"},
    {"primdirect", nullptr, "wait 2ms\nkey a\nwait 2ms\nkey b\nwait 2ms\nkey c\n"},
    {"primitives", nullptr, "wait 2ms\nkey a\nwait 2ms\nkey b\nwait 2ms\nkey c\n"},
    {"ball", nullptr, "wait 10ms\nkey a\nwait 1s\nkey x\n"},
    {"clipball", nullptr, "wait 10ms\nkey a\nwait 1s\nkey x\n"},
    {"palette", nullptr, "wait 10ms\nkey x\nwait 1s\nkey x\n"},
    {"joymon", "1", "stick A 0.5 0.5\nstick B 0.3 0.7\nwait 10ms\nkey x\n"},
    {"joysketch", nullptr, "stick A 0.5 0.5\nwait 100ms\nkey x\n"},
    {"portbits", nullptr, "stick A 0.5 0.5\nwait 100ms\nkey x\n"},
    {"joysnap", nullptr, "stick A 0.5 0.5\nstick B 0.5 0.5\n"},
    {"joypots", nullptr, "stick A 0.5 0.5\nstick B 0.5 0.5\n"},
};

std::filesystem::path demoFolder() {
  const char* folder = std::getenv("PCSIM_DEMO_FOLDER");
  return folder != nullptr && *folder != '\0' ? folder : PCSIM_DEMO_FOLDER;
}

// Runs the demo headless from its script; the exit status, or -1 if it did not start.
int runDemo(const std::filesystem::path& program, const ScriptedDemo& demo, const std::filesystem::path& work) {
  const std::filesystem::path scriptFile = work / (std::string(demo.name) + ".script");
  std::ofstream(scriptFile) << demo.script;

  std::vector<std::string> environment;
  for (char** variable = environ; *variable != nullptr; ++variable) environment.emplace_back(*variable);
  environment.push_back("PCSIM_SCRIPT=" + scriptFile.string());
  environment.push_back("PCSIM_OUT=" + (work / demo.name).string());
  std::vector<char*> environmentPointers;
  for (std::string& variable : environment) environmentPointers.push_back(variable.data());
  environmentPointers.push_back(nullptr);

  std::string programText = program.string();
  std::string argumentText = demo.argument != nullptr ? demo.argument : "";
  std::vector<char*> arguments{programText.data()};
  if (demo.argument != nullptr) arguments.push_back(argumentText.data());
  arguments.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child;
  int spawned =
      posix_spawn(&child, programText.c_str(), &actions, nullptr, arguments.data(), environmentPointers.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

void scriptedRunOfAllDemos(benchmark::State& state) {
  const std::filesystem::path folder = demoFolder();
  std::vector<const ScriptedDemo*> present;
  std::string missing;
  for (const ScriptedDemo& demo : demos) {
    if (std::filesystem::exists(folder / demo.name)) {
      present.push_back(&demo);
    } else {
      missing += std::string(missing.empty() ? "" : " ") + demo.name;
    }
  }
  std::string workTemplate = (std::filesystem::temp_directory_path() / "pcsim-bench-XXXXXX").string();
  if (mkdtemp(workTemplate.data()) == nullptr) {
    state.SkipWithError("cannot make a folder for the scripts");
    return;
  }
  const std::filesystem::path work = workTemplate;

  for (auto _ : state) {
    auto started = std::chrono::steady_clock::now();
    for (const ScriptedDemo* demo : present) {
      // A new output folder each time: replacing the files of an earlier run costs
      // what the file system makes of a replacement, not what the demo does.
      std::filesystem::remove_all(work / demo->name);
      auto demoStarted = std::chrono::steady_clock::now();
      int status = runDemo(folder / demo->name, *demo, work);
      if (status != 0) {
        state.SkipWithError((std::string(demo->name) + " ended with status " + std::to_string(status)).c_str());
        break;
      }
      state.counters[std::string("ms:") + demo->name] =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - demoStarted).count();
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
  }
  std::filesystem::remove_all(work);
  state.counters["demos"] = double(present.size());
  state.SetLabel(missing.empty() ? "" : "missing: " + missing);
}
BENCHMARK(scriptedRunOfAllDemos)->Iterations(1)->Repetitions(5)->UseManualTime();

}  // namespace
