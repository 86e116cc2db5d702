// The process's main() in the browser build: the demo runs on the browser host, its
// command line the page's arguments, and its exit status goes to the page.

#include <emscripten.h>

#include <string>

#include "hosts/browser/BrowserHost.hpp"
#include "hosts/common/RunDemo.hpp"
#include "machine/Machine.hpp"

namespace {

std::string runningDemo = "demo";

}  // namespace

// The page's screenshot button; it works after the demo has ended too.
extern "C" EMSCRIPTEN_KEEPALIVE void pcsimScreenshot() { pc::saveBrowserScreenshot(pc::machine(), runningDemo); }

int main(int argc, char* argv[]) {
  runningDemo = pc::demoNameOf(argc, argv);
  pc::BrowserHost host(pc::machine(), runningDemo);
  return pc::runDemo(host, argc, argv);
}
