// A stand-in for the interactive module, of the version given when it is built: its
// host says that it runs and ends the process with status 42 as the demo starts, so a
// test can tell which module a demo loaded.

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "hosts/interactive/InteractiveModule.hpp"
#include "platform/Host.hpp"

namespace {

class StandInHost : public pc::Host {
 public:
  void start() override {
    std::fputs("the stand-in module runs\n", stderr);
    std::exit(42);
  }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const uint32_t pcsimInteractiveVersion = STAND_IN_VERSION;

extern "C" __attribute__((visibility("default"))) pc::Host* pcsimOpenInteractiveHost(const InteractiveModuleContext*) {
  return new StandInHost;
}
