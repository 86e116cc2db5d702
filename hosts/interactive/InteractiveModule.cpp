// The entry point of the interactive module: a demo's main() loads the module for an
// interactive run, checks its version and calls this, by their plain C names.

#include "hosts/interactive/Interactive.hpp"
#include "hosts/interactive/ModuleEntry.hpp"

extern "C" __attribute__((visibility("default"))) const uint32_t pcsimInteractiveVersion = pc::interactiveModuleVersion;

extern "C" __attribute__((visibility("default"))) int pcsimRunInteractive(int argc, char* argv[]) {
  return pc::runInteractive(argc, argv);
}
