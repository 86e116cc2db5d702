#pragma once
// For every demo of the build, a short script that takes it through its phases and ends
// it the way a user would (a key, or button 2 for joysketch), with the exit status that
// follows. A demo without a script of its own gets a few keys and must end with 0.

#include <ostream>
#include <string>
#include <vector>

namespace robustness {

struct DemoScript {
  std::string demo;
  std::string script;
  int exitStatus;
};

// GoogleTest shows a parameter by its demo's name rather than its bytes.
inline void PrintTo(const DemoScript& demo, std::ostream* out) { *out << demo.demo; }

const std::vector<DemoScript>& demoScripts();

// A test name part for the demo, as GoogleTest allows.
std::string demoName(const DemoScript& demo);

}  // namespace robustness
