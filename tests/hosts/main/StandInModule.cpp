// A stand-in for the interactive module, of the version given when it is built: it
// says that it runs and ends the demo with status 42, so a test can tell which module
// a demo loaded.

#include <cstdint>
#include <cstdio>

#include "hosts/interactive/ModuleEntry.hpp"

extern "C" __attribute__((visibility("default"))) const uint32_t pcsimInteractiveVersion = STAND_IN_VERSION;

extern "C" __attribute__((visibility("default"))) int pcsimRunInteractive(int, char*[]) {
  std::fputs("the stand-in module runs\n", stderr);
  return 42;
}
