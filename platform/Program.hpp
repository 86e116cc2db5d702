#pragma once
// The entry point of a demo. The process's main() is the hosts' (hosts/launch for the
// native build, hosts/browser for the browser's): the emulated PC is already there (one
// machine per process, built before main() starts); main() chooses the host that shows
// it (a script, a window, the terminal, the web page), calls demoMain with the command
// line, and returns its result as the exit status.

int demoMain(int argc, char* argv[]);

// For a module with variables that hold for the whole run: setStartValues gives them
// their start values again whenever the emulated PC starts afresh (as the tests do, one
// clean PC for each), so that every run starts from a program just loaded. A module
// calls it once, from the initialiser of one of its variables.
void keepStartValues(void (*setStartValues)());
