#pragma once
// The entry point of a demo. The platform owns the process's main(): it builds the
// emulated PC, chooses the host that shows it (a script, a window, the terminal), calls
// demoMain with the command line, and returns its result as the exit status.

int demoMain(int argc, char* argv[]);
