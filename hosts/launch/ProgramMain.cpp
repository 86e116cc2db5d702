// The process's main(): --help or -h prints the demo's help and ends (with status 1
// when it cannot be written: standard output closed or full); with PCSIM_SCRIPT
// set, the demo runs headless from that script; otherwise it runs interactively on the
// window and terminal hosts, which are loaded only then.

#include <cstdio>
#include <cstdlib>

#include "hosts/common/RunDemo.hpp"
#include "hosts/headless/Scripted.hpp"
#include "hosts/launch/DemoHelp.hpp"
#include "hosts/launch/InteractiveLoader.hpp"

int main(int argc, char* argv[]) {
  if (pc::asksForHelp(argc, argv)) {
    bool written = std::fputs(pc::helpText(pc::demoNameOf(argc, argv)).c_str(), stdout) >= 0;
    written = std::fflush(stdout) == 0 && written;
    return written ? 0 : 1;
  }
  const char* script = std::getenv("PCSIM_SCRIPT");
  if (script != nullptr && *script != '\0') return pc::runScripted(script, argc, argv);
  return pc::startInteractive(argc, argv);
}
