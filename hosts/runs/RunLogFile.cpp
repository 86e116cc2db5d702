// Saving a run log as a file, apart from RunLog.cpp so that the browser build, which
// offers the script to the page instead, keeps the log with no file system.

#include "hosts/common/AtomicFile.hpp"
#include "hosts/common/Screenshot.hpp"
#include "hosts/runs/RunLog.hpp"

namespace pc {

std::optional<std::filesystem::path> RunLog::save(const std::filesystem::path& path, const Ending& ending,
                                                  std::string& error) const {
  std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  if (!writeFileAtomically(folder, path.filename().string(), script(ending, path.string()), error)) {
    return std::nullopt;
  }
  return path;
}

std::optional<std::filesystem::path> RunLog::saveNumbered(const std::filesystem::path& folder,
                                                          const std::string& demoName, const Ending& ending,
                                                          std::string& error, const std::string& reserved) const {
  auto write = [&](AtomicFile& file, const std::string& name) {
    std::string text = script(ending, name);
    return file.write(text.data(), text.size());
  };
  return pc::saveNumbered(folder, demoName, ".script", reserved, write, "no free name is left", error);
}

}  // namespace pc
