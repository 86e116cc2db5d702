#pragma once
// The boundary of the interactive module, libpcsim-interactive.so: the window, the
// terminal and the controllers, the only part of a demo that links SDL and chafa. A
// demo's main() (hosts/launch) loads it for a live run, looks up this one name and runs
// the demo on the host it makes. The module carries its own copies of the host parts
// it shares with the other hosts (hosts/common, hosts/recording); of the demo it uses
// only what the context hands it: the machine (whose code the demo exports, so that
// there is one machine in the process) and the services' count of lent polls.

#include <cstdint>

namespace pc {
class Host;
class Machine;
}  // namespace pc

namespace pc {
inline constexpr const char* interactiveModuleName = "libpcsim-interactive.so";
}  // namespace pc

// Raised whenever the context changes, so that a demo never runs on a module built
// for another context. The module exports it as pcsimInteractiveVersion, which the
// demo checks before it calls the entry point.
inline constexpr uint32_t interactiveModuleVersion = 2;
inline constexpr const char* interactiveVersionName = "pcsimInteractiveVersion";
extern "C" const uint32_t pcsimInteractiveVersion;

struct InteractiveModuleContext {
  uint32_t version = interactiveModuleVersion;
  pc::Machine* machine = nullptr;
  int32_t* lentPolls = nullptr;  // pc::lentPolls (platform/Host.hpp)
  const char* demoName = "demo";
  // The demo's command line, which a saved run names for its replay.
  int argc = 0;
  char** argv = nullptr;
};

inline constexpr const char* interactiveModuleEntry = "pcsimOpenInteractiveHost";

// The host of an interactive run over the context's machine, for runDemo; the caller
// deletes it after the run. nullptr when the context's version is not the module's.
extern "C" pc::Host* pcsimOpenInteractiveHost(const InteractiveModuleContext* context);
