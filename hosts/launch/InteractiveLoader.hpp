#pragma once
// Starts an interactive run from a demo's main(): loads the interactive module (the
// window, terminal and controller host, the only part of the program that links SDL;
// its boundary is hosts/interactive/InteractiveModule.hpp) and runs the demo on the
// host it makes. A headless run never loads it.
//
// The module is looked for in two folders only, by full path: the program's own folder,
// unless others than its owner may write there (or to the module's file), and then
// the folder the module was built in, fixed when the demo was built. Never the current
// folder, LD_LIBRARY_PATH or the system's library folders: a copy of a demo in a
// folder that anyone can write to does not load a module that someone put beside it.
// The module's file is checked whole before it is mapped (ModuleFile), and its version
// after (InteractiveModule.hpp). What goes wrong is told in one line, its bytes made
// printable (hosts/common/PrintableText.hpp).

namespace pc {

// The demo's exit status; 2 with a message when the module cannot be loaded.
int startInteractive(int argc, char* argv[]);

}  // namespace pc
