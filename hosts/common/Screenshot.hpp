#pragma once
// Screenshots of the window host: the machine's picture in the monitor's 4:3 shape,
// each pixel widened and heightened by whole numbers (mode 13h 5 by 6, so 1600x1200;
// the 640x200 text picture 5 by 12, so 3200x2400), saved as DEMO-N.png in the current
// folder with the first N from 1 up that names no file yet, so none is overwritten.
// Screenshots, recordings (DEMO-N.gif) and saved runs (DEMO-N.script) share the
// numbering: a number is taken when anything at all (a file, a link, a FIFO, a
// device, a folder) stands at any of the three names.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "hosts/common/ScreenImage.hpp"

namespace pc {

// DEMO-N plus the extension (".png", ".gif", ".script") with the first N that is not taken, nor
// reserved: DEMO-N of a recording still being written, whose file has no name yet;
// none when no number is left.
std::optional<std::string> freeNumberedName(const std::filesystem::path& folder, const std::string& demoName,
                                            const std::string& extension, const std::string& reserved = "");

class AtomicFile;

// Writes a new file as DEMO-N plus the extension, N the first free number (as
// freeNumberedName gives it) when the file is complete: write fills the file, given
// the name it will have, and the name is claimed only then, even against another
// process; if one took it meanwhile, the next is tried. The path written, or none with
// the reason in error (noNameLeft when no number is left).
std::optional<std::filesystem::path> saveNumbered(const std::filesystem::path& folder, const std::string& demoName,
                                                  const std::string& extension, const std::string& reserved,
                                                  const std::function<bool(AtomicFile&, const std::string&)>& write,
                                                  const char* noNameLeft, std::string& error);

// Whether DEMO-N (the stem) is taken: anything stands at any of the three names.
bool numberTaken(const std::filesystem::path& folder, const std::string& stem);

// The path of the saved file, or none with the reason in error.
std::optional<std::filesystem::path> saveScreenshot(const ScreenImage& image, const std::string& demoName,
                                                    const std::filesystem::path& folder, std::string& error,
                                                    const std::string& reserved = "");

}  // namespace pc
