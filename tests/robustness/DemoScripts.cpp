#include "tests/robustness/DemoScripts.hpp"

#include <algorithm>
#include <sstream>

namespace robustness {

namespace {

// The demos that need a script of their own: joysticks, timed phases, a button to end.
const std::vector<DemoScript>& ownScripts() {
  static const std::vector<DemoScript> scripts = {
      {"ball", "wait 1ms\nkey a\nwait 2s\nkey b\n", 0},
      {"clipball", "wait 1ms\nkey a\nwait 2s\nkey b\n", 0},
      {"figure", "wait 1ms\nkey x\n", 0},
      {"joymon", "stick A 0.5 0.5\nstick B 0.2 0.8\npress B1\nwait 5ms\nkey x\n", 0},
      {"joypots", "stick A 0.1 0.9\nstick B 0.5 0.5\n", 0},
      {"joysketch", "stick A 0.5 0.5\nwait 5ms\npress A1\nstick A 0.7 0.2\nwait 5ms\nrelease A1\npress A2\n", 0},
      {"joysnap", "stick A 0.5 0.5\npress A2\nportfired\n", 0},
      {"palette", "wait 1ms\nkey a\nwait 300ms\nkey b\n", 0},
      {"portbits", "stick A 0.5 0.5\npress B2\nwait 5ms\nkey x\n", 0},
      {"primdirect", "wait 2ms\nkey a\nwait 2ms\nkey b\nwait 2ms\nkey c\n", 0},
      {"primitives", "wait 2ms\nkey a\nwait 2ms\nkey b\nwait 2ms\nkey c\n", 0},
  };
  return scripts;
}

// A demo that ends on a key, as most do: a few keys a millisecond apart end every phase.
const char* const keyScript = "wait 1ms\nkey x\nwait 1ms\nkey x\nwait 1ms\nkey x\n";

std::vector<std::string> wordsOf(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

}  // namespace

const std::vector<DemoScript>& demoScripts() {
  static const std::vector<DemoScript> scripts = [] {
    std::vector<DemoScript> all;
    for (const std::string& demo : wordsOf(PCSIM_DEMO_LIST)) {
      auto own = std::find_if(ownScripts().begin(), ownScripts().end(),
                              [&](const DemoScript& script) { return script.demo == demo; });
      all.push_back(own != ownScripts().end() ? *own : DemoScript{demo, keyScript, 0});
    }
    return all;
  }();
  return scripts;
}

std::string demoName(const DemoScript& demo) { return demo.demo; }

}  // namespace robustness
