// The process's main(): with PCSIM_SCRIPT set, the demo runs headless from that
// script; otherwise it runs interactively on the window and terminal hosts, which are
// loaded only then.

#include <cstdlib>

#include "hosts/headless/Scripted.hpp"
#include "hosts/main/InteractiveLoader.hpp"

int main(int argc, char* argv[]) {
  const char* script = std::getenv("PCSIM_SCRIPT");
  if (script != nullptr && *script != '\0') return pc::runScripted(script, argc, argv);
  return pc::startInteractive(argc, argv);
}
