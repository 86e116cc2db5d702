#pragma once
// The interactive host on the desktop's devices (DesktopDevices), as the environment
// sets it up: DisplaySettings (a line on standard error for each bad value), and
// PCSIM_SAVE_RUN and PCSIM_REPLAY, which name the run's files.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hosts/interactive/InteractiveHost.hpp"

namespace pc {

// lentPolls is the services' count of polls lent to keyPending (platform/Host.hpp);
// command: the demo's command line, which a saved run names for its replay.
std::unique_ptr<InteractiveHost> openDesktopHost(Machine& machine, int32_t& lentPolls, const std::string& demoName,
                                                 std::vector<std::string> command = {});

}  // namespace pc
