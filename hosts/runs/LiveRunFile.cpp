// Reading the saved run to replay from a file, apart from LiveRun.cpp so that the
// browser build, which is handed the script's text by the page, needs no file system.

#include "hosts/runs/LiveRun.hpp"
#include "hosts/runs/Script.hpp"

namespace pc {

bool LiveRun::loadReplay(const std::string& path, std::string& error) {
  auto text = readScriptFile(path);
  if (auto* failed = std::get_if<ScriptError>(&text)) {
    error = path + ": " + failed->message;
    return false;
  }
  return loadReplayText(std::get<std::string>(text), path, error);
}

}  // namespace pc
