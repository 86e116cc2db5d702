#pragma once
// A snapshot NAME of the machine is five files in a folder:
//   NAME.png   the screen as a person sees it (ScreenImage)
//   NAME.vram  the 65536 bytes of the video window
//   NAME.dac   768 bytes: red, green, blue of entries 0 to 255, each 0 to 63
//   NAME.txt   the 80x25 text screen, 25 lines of 80 characters, each ending in "\n"
//   NAME.json  mode, cursor [column, row] (1-based), cursorVisible, textAttribute,
//              clockUs, state (the state hash, hosts/common/StateHash.hpp) and, for
//              the snapshot at exit, exitStatus
// Each is written as an AtomicFile (hosts/common/AtomicFile.hpp): a regular file
// replaced whole, a device or a FIFO at its name written in place, anything else an
// error, looked at for all five before any is written.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "machine/Machine.hpp"

namespace pc {

struct SnapshotMoment {
  uint64_t clockUs = 0;
  std::optional<int> exitStatus;
};

// Returns false with the reason when a file cannot be written.
bool writeSnapshot(const Machine& machine, const std::filesystem::path& folder, const std::string& name,
                   const SnapshotMoment& moment, std::string& error);

// The text screen as NAME.txt holds it.
std::string textScreenLines(const TextScreen& screen);

}  // namespace pc
