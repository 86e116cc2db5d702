#pragma once
// For every demo, a short script that takes it through its phases and ends it the way
// a user would (a key, or button 2 for joysketch), with the exit status that follows.

#include <string>
#include <vector>

namespace robustness {

struct DemoScript {
  std::string demo;
  std::string script;
  int exitStatus;
};

const std::vector<DemoScript>& demoScripts();

// A test name part for the demo, as GoogleTest allows.
std::string demoName(const DemoScript& demo);

}  // namespace robustness
