#include "host/Screenshot.hpp"

#include <numeric>

#include "host/AtomicFile.hpp"
#include "host/PngFile.hpp"

namespace pc {

ScreenImage aspectCorrectImage(const ScreenImage& image) {
  // Widen by a and heighten by b so that width * a : height * b is 4 : 3, in the
  // smallest whole numbers: a : b = 4 * height : 3 * width.
  int wide = 4 * image.height;
  int tall = 3 * image.width;
  int common = std::gcd(wide, tall);
  int across = common > 0 ? wide / common : 1;
  int down = common > 0 ? tall / common : 1;
  ScreenImage scaled;
  scaled.width = image.width * across;
  scaled.height = image.height * down;
  scaled.pixels.resize(size_t(scaled.width) * scaled.height);
  for (int y = 0; y < scaled.height; ++y) {
    const Rgb32* source = &image.pixels[size_t(y / down) * image.width];
    Rgb32* target = &scaled.pixels[size_t(y) * scaled.width];
    for (int x = 0; x < scaled.width; ++x) target[x] = source[x / across];
  }
  return scaled;
}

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
