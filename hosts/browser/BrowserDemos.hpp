#pragma once
// The demos of the browser's one runtime. The site runs every demo from one WebAssembly
// module (pcsim.js and pcsim.wasm), which the service worker keeps once for all the
// pages: each demo's demoMain is built under a name of its own (NAMEDemoMain, see
// cmake/Demo.cmake), and the build writes this table of them from the list of demos
// (BrowserDemos.cpp.in). The page names the demo to run as the program's name.

#include <span>
#include <string_view>

#include "hosts/common/RunDemo.hpp"

namespace pc {

struct BrowserDemo {
  std::string_view name;
  DemoEntry entry;
};

// Every demo of the runtime, in the order of the build's list.
std::span<const BrowserDemo> browserDemos();

// The entry of the demo of that name, or nullptr when the runtime has none.
DemoEntry browserDemoNamed(std::string_view name);

}  // namespace pc
