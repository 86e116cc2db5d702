// The entry point of the interactive module (InteractiveModule.hpp).

#include "hosts/interactive/InteractiveModule.hpp"

#include "hosts/interactive/InteractiveHost.hpp"

extern "C" __attribute__((visibility("default"))) pc::Host* pcsimOpenInteractiveHost(
    const InteractiveModuleContext* context) {
  if (context == nullptr || context->version != interactiveModuleVersion) return nullptr;
  return new pc::InteractiveHost(*context->machine, *context->lentPolls, context->demoName);
}
