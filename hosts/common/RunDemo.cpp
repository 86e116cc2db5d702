#include "hosts/common/RunDemo.hpp"

namespace pc {

int runDemo(Host& host, DemoEntry entry, int argc, char* argv[]) {
  setHost(&host);
  int status;
  try {
    host.start();
    status = entry(argc, argv);
  } catch (const RunStopped& stopped) {
    status = stopped.exitStatus;
  }
  // Finished while still installed: it counts the polls it lent, which setHost clears.
  int processStatus = host.finish(status);
  setHost(nullptr);
  return processStatus;
}

std::string demoNameOf(int argc, char* argv[]) {
  std::string name = argc > 0 && argv[0] != nullptr ? argv[0] : "";
  size_t slash = name.find_last_of('/');
  if (slash != std::string::npos) name.erase(0, slash + 1);
  return name.empty() ? "demo" : name;
}

}  // namespace pc
