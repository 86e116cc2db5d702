#pragma once
// What a script's setup and input do to the machine, and how its checks find it, for
// every host that plays a script: the headless host and a live host replaying a saved
// run.

#include <optional>
#include <string>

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

// Whether the command checks the machine (`verify`, `picture`).
bool isCheck(const TimedCommand& command);
// The check met on the machine now: nothing when it holds (or the command is no check),
// else how the run went another way, as every host tells it:
// "SCRIPT:LINE: the run went another way (state X, expected Y)", or for a `picture`
// "(last picture X, expected Y)" or "(no picture left, expected Y)".
std::optional<std::string> failedCheck(const Machine& machine, const TimedCommand& command,
                                       const std::string& scriptName);

}  // namespace pc
