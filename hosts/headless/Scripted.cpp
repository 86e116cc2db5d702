/*
 * Plays a script file from start to finish: reads and parses it, makes the output folder ready,
 * then gives both to a HeadlessHost and returns what runDemo returns. Whatever fails before the
 * demo starts prints one message to standard error and returns setupFailed.
 */
#include "hosts/headless/Scripted.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "hosts/common/RunDemo.hpp"
#include "hosts/headless/HeadlessHost.hpp"
#include "machine/Machine.hpp"

namespace pc {

namespace {

constexpr int setupFailed = 2;

// The output folder must exist (it is made if missing) and take new files.
bool prepareOutputFolder(const std::filesystem::path& folder, std::string& error) {
  std::error_code code;
  // The error code is not looked at here; the test below decides, and it also catches a path that
  // is an ordinary file.
  if (!std::filesystem::exists(folder, code)) std::filesystem::create_directories(folder, code);
  if (!std::filesystem::is_directory(folder, code)) {
    error = "is not a folder that can be made";
    return false;
  }
  // Making a file in a folder takes both write and search permission.
  if (access(folder.c_str(), W_OK | X_OK) != 0) {
    error = std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace

int runScripted(const char* scriptPath, int argc, char* argv[]) {
  auto text = readScriptFile(scriptPath);
  // A failure to read becomes the same ScriptError as a failure to parse, so one branch below
  // reports both.
  auto parsed = std::holds_alternative<std::string>(text) ? parseScript(std::get<std::string>(text))
                                                          : std::get<ScriptError>(text);
  if (auto* error = std::get_if<ScriptError>(&parsed)) {
    if (error->line == 0) {
      std::fprintf(stderr, "%s: %s\n", scriptPath, error->message.c_str());
    } else {
      std::fprintf(stderr, "%s:%d: %s\n", scriptPath, error->line, error->message.c_str());
    }
    return setupFailed;
  }
  const char* outEnv = std::getenv("PCSIM_OUT");
  // An empty PCSIM_OUT counts as unset.
  std::filesystem::path folder = outEnv != nullptr && *outEnv != '\0' ? outEnv : ".";
  std::string folderError;
  if (!prepareOutputFolder(folder, folderError)) {
    std::fprintf(stderr, "%s: the output folder %s cannot be written: %s\n", scriptPath, folder.c_str(),
                 folderError.c_str());
    return setupFailed;
  }

  // The script is moved out of parsed, which must not be used after this.
  HeadlessHost host(machine(), std::move(std::get<Script>(parsed)), scriptPath, folder);
  return runDemo(host, argc, argv);
}

}  // namespace pc
