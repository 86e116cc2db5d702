#pragma once
// What a script's setup and input do to the machine, for every host that plays a
// script: the headless host and a live host replaying a saved run.

#include "hosts/runs/Script.hpp"
#include "machine/Machine.hpp"

namespace pc {

// The setup in effect on a machine about to start the demo, but for `portfired`, which
// takes effect once the sticks of time 0 are in place (firePortIfSet).
void applySetup(Machine& machine, const ScriptSetup& setup);
inline void firePortIfSet(Machine& machine, const ScriptSetup& setup) {
  if (setup.portFired) machine.gamePort.fire();
}

// Hands a key, stick or button command to the machine; false, doing nothing, for a
// command that is not input.
bool applyInput(Machine& machine, const TimedCommand& command);

}  // namespace pc
