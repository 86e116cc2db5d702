// The main() of a demo built for counting its loop's allocations: runs the demo
// headless in this process from the script given as the first argument (the demo's own
// arguments follow) and prints the allocations made while it ran and the keyboard polls
// it made. Two runs that differ only in how long the loops run give the allocations per
// pass, as every demo's loop polls the keyboard once a pass.

#include <cinttypes>
#include <cstdio>
#include <variant>
#include <vector>

#include "bench/AllocationCount.hpp"
#include "hosts/headless/HeadlessHost.hpp"
#include "platform/Program.hpp"

int main(int argc, char* argv[]) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s SCRIPT [ARGUMENTS]\n", argv[0]);
    return 2;
  }
  auto parsed = pc::parseScript(argv[1]);
  if (auto* error = std::get_if<pc::ScriptError>(&parsed)) {
    std::fprintf(stderr, "%s: script line %d: %s\n", argv[0], error->line, error->message.c_str());
    return 2;
  }
  std::vector<char*> demoArguments{argv[0]};
  for (int i = 2; i < argc; ++i) demoArguments.push_back(argv[i]);
  demoArguments.push_back(nullptr);

  pc::HeadlessHost host(pc::machine(), std::move(std::get<pc::Script>(parsed)), "loop", ".");
  pc::setHost(&host);
  int status;
  uint64_t before = bench::allocationsSoFar();
  try {
    host.start();
    status = demoMain(int(demoArguments.size()) - 1, demoArguments.data());
  } catch (const pc::RunStopped& stopped) {
    status = stopped.exitStatus;
  }
  uint64_t allocations = bench::allocationsSoFar() - before;
  uint64_t polls = host.polls();
  pc::setHost(nullptr);
  std::printf("allocations %" PRIu64 " polls %" PRIu64 " status %d\n", allocations, polls, status);
  return 0;
}
