// The entry point of the interactive module and its version (InteractiveModule.hpp).

#include "hosts/interactive/InteractiveModule.hpp"

#include <string>
#include <vector>

extern "C" __attribute__((visibility("default"))) const uint32_t pcsimInteractiveVersion = interactiveModuleVersion;

#include "hosts/interactive/DesktopHost.hpp"

extern "C" __attribute__((visibility("default"))) pc::Host* pcsimOpenInteractiveHost(
    const InteractiveModuleContext* context) {
  // A null context is refused like one of another version. The version is compared before any
  // other field is read, because the rest of the layout can be relied on only once it matches.
  if (context == nullptr || context->version != interactiveModuleVersion) return nullptr;
  std::vector<std::string> command;
  for (int i = 0; i < context->argc; ++i) command.emplace_back(context->argv[i] != nullptr ? context->argv[i] : "");
  // With argc 0 the command is still not empty: it holds the demo's name alone.
  if (command.empty()) command.emplace_back(context->demoName);
  return pc::openDesktopHost(*context->machine, *context->lentPolls, context->demoName, std::move(command)).release();
}
