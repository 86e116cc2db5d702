/*
 * Builds the interactive host from the environment: the display settings are read first, the
 * devices are made from them, and the host then takes ownership of the devices. The callback by
 * which the devices reach back to the host, and the start speed, can be set only once the host
 * exists. A bad value becomes a line on standard error and does not keep the host from opening.
 */
#include "hosts/interactive/DesktopHost.hpp"

#include <cstdio>
#include <cstdlib>

#include "hosts/interactive/DesktopDevices.hpp"

namespace pc {

namespace {

std::string variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace

std::unique_ptr<InteractiveHost> openDesktopHost(Machine& machine, int32_t& lentPolls, const std::string& demoName,
                                                 std::vector<std::string> command) {
  std::vector<std::string> problems;
  DisplaySettings settings = readDisplaySettings(std::getenv, problems);
  for (const std::string& problem : problems) std::fprintf(stderr, "%s: %s\n", demoName.c_str(), problem.c_str());
  auto devices = std::make_unique<DesktopDevices>(machine, demoName, settings);
  DesktopDevices& desktop = *devices;
  auto host = std::make_unique<InteractiveHost>(
      machine, lentPolls, demoName, std::move(command),
      InteractiveHost::RunFiles{variable("PCSIM_SAVE_RUN"), variable("PCSIM_REPLAY")}, std::move(devices));
  // The host owns the devices, so the callback holds a plain pointer to it. The reference desktop
  // was taken before the move, as devices is null by now.
  desktop.finishBeforeLosingDisplay([raw = host.get()] { return raw->finishBeforeLosingDisplay(); });
  if (std::string speed = variable("PCSIM_SPEED"); !speed.empty()) {
    if (auto start = startSpeedNamed(speed)) {
      host->setStartSpeed(*start);
    } else {
      std::fprintf(stderr, "%s: PCSIM_SPEED is \"%s\", not %s: running at full speed\n", demoName.c_str(),
                   speed.c_str(), startSpeedNames);
    }
  }
  return host;
}

}  // namespace pc
