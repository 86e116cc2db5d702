#pragma once
// Starts an interactive run from a demo's main(): loads the interactive module (the
// window, terminal and controller host, the only part of the program that links SDL;
// its boundary is hosts/interactive/InteractiveModule.hpp) and runs the demo on the
// host it makes. A headless run never loads it.

namespace pc {

inline constexpr const char* interactiveModuleName = "libpcsim-interactive.so";

// The demo's exit status; 2 with a message when the module cannot be loaded.
int startInteractive(int argc, char* argv[]);

}  // namespace pc
