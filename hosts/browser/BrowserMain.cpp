// The process's main() in the browser build: the demo runs on the browser host, its
// command line the page's arguments, and its exit status goes to the page.

#include <emscripten.h>

#include <string>

#include "hosts/browser/BrowserHost.hpp"
#include "platform/Program.hpp"

namespace {

std::string demoNameOf(const char* program) {
  std::string name = program != nullptr ? program : "demo";
  size_t slash = name.find_last_of('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

std::string runningDemo = "demo";

}  // namespace

// The page's controls (web/page.js). The screenshot button works after the demo has
// ended too; the others do nothing before the run starts or once it has ended.
extern "C" {
EMSCRIPTEN_KEEPALIVE void pcsimScreenshot() { pc::saveBrowserScreenshot(runningDemo); }

EMSCRIPTEN_KEEPALIVE void pcsimPressKey() {
  if (pc::BrowserHost* host = pc::BrowserHost::active()) host->typeKeyOfButton();
}

EMSCRIPTEN_KEEPALIVE void pcsimHoldButton(int button, int held) {
  if (pc::BrowserHost* host = pc::BrowserHost::active()) host->holdButton(button, held != 0);
}

EMSCRIPTEN_KEEPALIVE void pcsimSetPaused(int paused) {
  if (pc::BrowserHost* host = pc::BrowserHost::active()) host->setPaused(paused != 0);
}
}

int main(int argc, char* argv[]) {
  runningDemo = demoNameOf(argc > 0 ? argv[0] : nullptr);
  pc::BrowserHost host(runningDemo);
  pc::setHost(&host);
  int status = demoMain(argc, argv);
  pc::setHost(nullptr);
  host.finish(status);
  return status;
}
