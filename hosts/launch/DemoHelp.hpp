#pragma once
// What `NAME --help` (or -h) prints: what the demo shows and its keys, then the hotkeys
// of a live run and the environment variables that every demo reads.

#include <string>

namespace pc {

// Whether the arguments ask for help: --help or -h as the first.
bool asksForHelp(int argc, char* argv[]);
std::string helpText(const std::string& demoName);

}  // namespace pc
