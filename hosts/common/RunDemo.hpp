#pragma once
// How every host runs a demo: the one place where a host is installed for the
// services, the demo's main called and its end, however it comes, handed to the host.

#include <string>

#include "platform/Host.hpp"
#include "platform/Program.hpp"

namespace pc {

// A demo's entry point: demoMain, or in the browser's one runtime of all the demos the
// entry of the demo that the page names (hosts/browser/BrowserDemos.hpp).
using DemoEntry = int (*)(int argc, char* argv[]);

// Installs host, starts it, calls entry with the command line and finishes the host
// with the demo's status, or with the status of a RunStopped that the host threw to end
// the run early. Returns the process's exit status (Host::finish).
int runDemo(Host& host, DemoEntry entry, int argc, char* argv[]);

// The same for the program's own demo, its demoMain.
inline int runDemo(Host& host, int argc, char* argv[]) { return runDemo(host, demoMain, argc, argv); }

// The demo's name: the file name of the program in argv[0], "demo" without one.
std::string demoNameOf(int argc, char* argv[]);

}  // namespace pc
