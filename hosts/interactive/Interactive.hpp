#pragma once
// Runs the demo for a person: graphics in a window, text in the terminal it was
// started from, input from the keyboard and joysticks.

namespace pc {

int runInteractive(int argc, char* argv[]);

}  // namespace pc
