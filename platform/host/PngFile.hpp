#pragma once
#include "host/AtomicFile.hpp"
#include "host/ScreenImage.hpp"

namespace pc {

// Writes the image into the file as an 8-bit RGB PNG. On failure returns false with
// the reason in the file's error.
bool writePng(AtomicFile& file, const ScreenImage& image);

}  // namespace pc
