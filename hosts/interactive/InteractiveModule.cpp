// The entry point of the interactive module and its version (InteractiveModule.hpp).

#include "hosts/interactive/InteractiveModule.hpp"

extern "C" __attribute__((visibility("default"))) const uint32_t pcsimInteractiveVersion = interactiveModuleVersion;

#include "hosts/interactive/InteractiveHost.hpp"

extern "C" __attribute__((visibility("default"))) pc::Host* pcsimOpenInteractiveHost(
    const InteractiveModuleContext* context) {
  if (context == nullptr || context->version != interactiveModuleVersion) return nullptr;
  return new pc::InteractiveHost(*context->machine, *context->lentPolls, context->demoName);
}
