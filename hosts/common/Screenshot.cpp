/*
 * Saves files under numbered names without replacing anything. freeNumberedName only proposes a
 * name; saveNumbered writes a file for it, and the commit decides whether the name is really won,
 * so a lost race leads back to a new search. saveScreenshot supplies the PNG writing as the
 * callback.
 */
#include "hosts/common/Screenshot.hpp"

#include "hosts/common/AtomicFile.hpp"
#include "hosts/common/PngFile.hpp"

namespace pc {

namespace {

// Numbers run from 1 to 99999; the same constant bounds the retries in saveNumbered.
constexpr int mostNumbers = 100000;

// symlink_status does not follow links, so a dangling link counts as taken; so does a path whose
// status cannot be read, since only not_found means free.
bool nameTaken(const std::filesystem::path& path) {
  std::error_code ignored;
  return std::filesystem::symlink_status(path, ignored).type() != std::filesystem::file_type::not_found;
}

}  // namespace

bool numberTaken(const std::filesystem::path& folder, const std::string& stem) {
  return nameTaken(folder / (stem + ".png")) || nameTaken(folder / (stem + ".gif")) ||
         nameTaken(folder / (stem + ".script"));
}

std::optional<std::string> freeNumberedName(const std::filesystem::path& folder, const std::string& demoName,
                                            const std::string& extension, const std::string& reserved) {
  // With demo-1.png and demo-2.gif present and demo-3 reserved, the stem found is demo-4.
  for (int number = 1; number < mostNumbers; ++number) {
    std::string stem = demoName + "-" + std::to_string(number);
    if (stem != reserved && !numberTaken(folder, stem)) return stem + extension;
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> saveNumbered(const std::filesystem::path& folder, const std::string& demoName,
                                                  const std::string& extension, const std::string& reserved,
                                                  const std::function<bool(AtomicFile&, const std::string&)>& write,
                                                  const char* noNameLeft, std::string& error) {
  for (int tries = 0; tries < mostNumbers; ++tries) {
    std::optional<std::string> name = freeNumberedName(folder, demoName, extension, reserved);
    if (!name) break;
    AtomicFile file(folder, *name, AtomicFile::Replace::never);
    if (write(file, *name) && file.commit()) return folder / *name;
    // Something took the name since the search, so look again; other failures end with the file's
    // own error.
    if (file.nameTaken()) continue;
    error = file.error();
    return std::nullopt;
  }
  error = noNameLeft;
  return std::nullopt;
}

std::optional<std::filesystem::path> saveScreenshot(const ScreenImage& image, const std::string& demoName,
                                                    const std::filesystem::path& folder, std::string& error,
                                                    const std::string& reserved) {
  ScreenImage scaled = aspectCorrectImage(image);
  return saveNumbered(
      folder, demoName, ".png", reserved, [&](AtomicFile& file, const std::string&) { return writePng(file, scaled); },
      "no free screenshot name is left", error);
}

}  // namespace pc
