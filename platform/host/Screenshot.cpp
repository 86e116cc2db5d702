#include "host/Screenshot.hpp"

#include "host/AtomicFile.hpp"
#include "host/PngFile.hpp"

namespace pc {

std::optional<std::filesystem::path> saveScreenshot(const ScreenImage& image, const std::string& demoName,
                                                    const std::filesystem::path& folder, std::string& error) {
  ScreenImage scaled = aspectCorrectImage(image);
  for (int number = 1; number < 100000; ++number) {
    std::string name = demoName + "-" + std::to_string(number) + ".png";
    // A name that is taken, by a file or a link, is skipped; the first free one is
    // claimed only when the file is complete, even against another process.
    std::error_code ignored;
    if (std::filesystem::symlink_status(folder / name, ignored).type() != std::filesystem::file_type::not_found) {
      continue;
    }
    AtomicFile file(folder, name);
    if (writePng(file, scaled) && file.commit(AtomicFile::Replace::never)) return folder / name;
    if (file.nameTaken()) continue;
    error = file.error();
    return std::nullopt;
  }
  error = "no free screenshot name is left";
  return std::nullopt;
}

}  // namespace pc
