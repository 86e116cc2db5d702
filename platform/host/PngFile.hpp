#pragma once
#include <string>

#include "host/ScreenImage.hpp"

namespace pc {

// Writes the image as an 8-bit RGB PNG file. On failure returns false with the reason.
bool writePng(const std::string& path, const ScreenImage& image, std::string& error);

}  // namespace pc
