#include "host/Screenshot.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <numeric>
#include <unistd.h>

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
  for (int number = 1; number < 100000; ++number) {
    std::filesystem::path path = folder / (demoName + "-" + std::to_string(number) + ".png");
    // Creating the file exclusively claims the name, even against another process.
    int claimed = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (claimed < 0) {
      if (errno == EEXIST) continue;
      error = path.string() + ": " + std::strerror(errno);
      return std::nullopt;
    }
    ::close(claimed);
    if (!writePng(path.string(), aspectCorrectImage(image), error)) {
      std::error_code ignored;
      std::filesystem::remove(path, ignored);
      error = path.string() + ": " + error;
      return std::nullopt;
    }
    return path;
  }
  error = "no free screenshot name is left";
  return std::nullopt;
}

}  // namespace pc
