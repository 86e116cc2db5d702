// Saving a run log as a file, apart from RunLog.cpp so that the browser build, which
// offers the script to the page instead, keeps the log with no file system.

#include "hosts/common/AtomicFile.hpp"
#include "hosts/common/Screenshot.hpp"
#include "hosts/recording/RunLog.hpp"

namespace pc {

namespace {

constexpr int mostNumbers = 100000;

}  // namespace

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
  // The first free number is claimed only when the file is complete, even against
  // another process; if one took it meanwhile, the next is tried.
  for (int tries = 0; tries < mostNumbers; ++tries) {
    std::optional<std::string> name = freeNumberedName(folder, demoName, ".script", reserved);
    if (!name) break;
    std::string text = script(ending, *name);
    AtomicFile file(folder, *name);
    if (file.write(text.data(), text.size()) && file.commit(AtomicFile::Replace::never)) return folder / *name;
    if (file.nameTaken()) continue;
    error = file.error();
    return std::nullopt;
  }
  error = "no free name is left";
  return std::nullopt;
}

}  // namespace pc
