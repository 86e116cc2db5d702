#pragma once
// Runs the demo headless from the script at scriptPath: the script's setup and timed
// input, snapshots and the exit snapshot in the folder PCSIM_OUT names (the current
// folder by default). Returns the demo's exit status, or 2 when the script cannot be
// read or the output cannot be written.

namespace pc {

int runScripted(const char* scriptPath, int argc, char* argv[]);

}  // namespace pc
