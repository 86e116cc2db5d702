// The process's main() in the browser build: the demo that the page names (its name is
// the program's, argv[0]) runs on the browser host, its command line the page's
// arguments, and its exit status goes to the page.

#include <emscripten.h>

#include <cstdio>
#include <string>
#include <vector>

#include "hosts/browser/BrowserDemos.hpp"
#include "hosts/browser/BrowserHost.hpp"
#include "hosts/common/RunDemo.hpp"
#include "machine/Machine.hpp"

namespace {

std::string runningDemo = "demo";

// The status of a page whose demo the runtime does not hold (docs/browser.md).
constexpr int noSuchDemoStatus = 203;

// What runs in place of a demo that the runtime does not hold: a line on it.
int noSuchDemo(int, char*[]) {
  std::fprintf(stderr, "%s: the site's runtime holds no demo of this name\n", runningDemo.c_str());
  return noSuchDemoStatus;
}

}  // namespace

// The page's controls (web/page.js). The screenshot button works after the demo has
// ended too; the others do nothing before the run starts or once it has ended.
extern "C" {
EMSCRIPTEN_KEEPALIVE void pcsimScreenshot() { pc::saveBrowserScreenshot(pc::machine(), runningDemo); }

EMSCRIPTEN_KEEPALIVE void pcsimPressKey() {
  if (pc::BrowserHost* host = pc::BrowserHost::active()) host->typeKeyOfButton();
}

EMSCRIPTEN_KEEPALIVE void pcsimHoldButton(int button, int held) {
  if (pc::BrowserHost* host = pc::BrowserHost::active()) host->holdButton(button, held != 0);
}

EMSCRIPTEN_KEEPALIVE void pcsimSetPaused(int paused) {
  if (pc::BrowserHost* host = pc::BrowserHost::active()) host->setPaused(paused != 0);
}

// Record GIF: starts or stops a recording at the demo's next call.
EMSCRIPTEN_KEEPALIVE void pcsimToggleRecording() {
  if (pc::BrowserHost* host = pc::BrowserHost::active()) host->toggleRecording();
}
}

// The page's "Save run" and "Copy link" buttons: the run's script goes to the page.
extern "C" EMSCRIPTEN_KEEPALIVE void pcsimTakeRun() { pc::offerBrowserRun(runningDemo); }

int main(int argc, char* argv[]) {
  runningDemo = pc::demoNameOf(argc, argv);
  // A saved run names the native program of a checkout's build, where it replays.
  std::vector<std::string> command(argv, argv + argc);
  if (!command.empty()) command[0] = "build/bin/" + runningDemo;
  pc::DemoEntry entry = pc::browserDemoNamed(runningDemo);
  pc::BrowserHost host(pc::machine(), runningDemo, command);
  return pc::runDemo(host, entry != nullptr ? entry : noSuchDemo, argc, argv);
}
