#pragma once
// The entry point of a demo. The platform owns the process's main(): it builds the
// emulated PC, chooses the host that shows it (a script, a window, the terminal), calls
// demoMain with the command line, and returns its result as the exit status.

int demoMain(int argc, char* argv[]);

// For a module with variables that hold for the whole run: setStartValues gives them
// their start values again whenever the emulated PC starts afresh (as the tests do, one
// clean PC for each), so that every run starts from a program just loaded. A module
// calls it once, from the initialiser of one of its variables.
void keepStartValues(void (*setStartValues)());
