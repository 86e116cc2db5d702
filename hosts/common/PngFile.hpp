#pragma once
#include "hosts/common/AtomicFile.hpp"
#include "hosts/common/ScreenImage.hpp"

namespace pc {

// Writes the image into the file as a PNG: 8-bit palette indices when it has at most
// 256 colours (every screen of the machine), else 8-bit RGB. On failure returns false with
// the reason in the file's error.
bool writePng(AtomicFile& file, const ScreenImage& image);

}  // namespace pc
