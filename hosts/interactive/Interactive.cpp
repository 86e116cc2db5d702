/*
 * Runs demoMain with a host installed, and turns a RunStopped thrown out of it into the exit
 * status.
 */
#include "hosts/interactive/Interactive.hpp"

#include <filesystem>
#include <string>

#include "hosts/interactive/InteractiveHost.hpp"
#include "platform/Program.hpp"

namespace pc {

int runInteractive(int argc, char* argv[]) {
  std::string demoName = argc > 0 ? std::filesystem::path(argv[0]).filename().string() : "demo";
  InteractiveHost host(demoName);
  setHost(&host);
  int status;
  try {
    status = demoMain(argc, argv);
  } catch (const RunStopped& stopped) {
    status = stopped.exitStatus;
  }
  // The host is a local, so the pointer is cleared before it goes.
  setHost(nullptr);
  host.finish();
  return status;
}

}  // namespace pc
