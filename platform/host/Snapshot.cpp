/*
 * Saves the state of a machine as five files that share one base name: a rendered picture, the raw
 * bytes of the video window, the palette, the text screen and a small JSON record. writeSnapshot()
 * builds each part in memory and hands all but the picture to writeFile(). The files are written
 * one after the other and the first failure ends the work with its reason in error, so files
 * written before it stay on disk.
 */
#include "host/Snapshot.hpp"

#include <fstream>
#include <sstream>

#include "host/PngFile.hpp"
#include "host/ScreenImage.hpp"

namespace pc {

namespace {

bool writeFile(const std::filesystem::path& path, const std::string& bytes, std::string& error) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), std::streamsize(bytes.size()));
  file.close();
  // Closing flushes the buffered bytes, so this one test covers a failed open, a failed write and
  // a failed flush.
  if (!file) {
    error = "cannot write " + path.string();
    return false;
  }
  return true;
}

std::string stateJson(const Machine& machine, const SnapshotMoment& moment) {
  std::ostringstream json;
  // The cursor is stored counting from 1: column 0, row 0 becomes [1, 1].
  json << "{\n"
       << "  \"mode\": " << int(machine.vga.mode) << ",\n"
       << "  \"cursor\": [" << machine.vga.cursorColumn + 1 << ", " << machine.vga.cursorRow + 1 << "],\n"
       << "  \"cursorVisible\": " << (machine.vga.cursorVisible ? "true" : "false") << ",\n"
       << "  \"textAttribute\": " << int(machine.console.attribute) << ",\n"
       << "  \"clockUs\": " << moment.clockUs;
  // The clockUs line ends without a comma, so this optional member brings its own and the JSON
  // stays valid either way.
  if (moment.exitStatus) json << ",\n  \"exitStatus\": " << *moment.exitStatus;
  json << "\n}\n";
  return json.str();
}

}  // namespace

std::string textScreenLines(const TextScreen& screen) {
  std::string text;
  text.reserve((TextScreen::columns + 1) * TextScreen::rows);
  for (int row = 0; row < TextScreen::rows; ++row) {
    for (int column = 0; column < TextScreen::columns; ++column) {
      text += char(screen.cell(column, row).character);
    }
    text += '\n';
  }
  return text;
}

bool writeSnapshot(const Machine& machine, const std::filesystem::path& folder, const std::string& name,
                   const SnapshotMoment& moment, std::string& error) {
  ScreenImage image;
  renderScreen(machine, image);
  std::string pngError;
  if (!writePng((folder / (name + ".png")).string(), image, pngError)) {
    error = "cannot write " + (folder / (name + ".png")).string() + ": " + pngError;
    return false;
  }
  const auto& window = machine.vga.videoWindow;
  std::string dac;
  for (const DacEntry& entry : machine.vga.dac.entries()) {
    dac += char(entry.red);
    dac += char(entry.green);
    dac += char(entry.blue);
  }
  return writeFile(folder / (name + ".vram"), std::string(window.begin(), window.end()), error) &&
         writeFile(folder / (name + ".dac"), dac, error) &&
         writeFile(folder / (name + ".txt"), textScreenLines(machine.vga.textScreen), error) &&
         writeFile(folder / (name + ".json"), stateJson(machine, moment), error);
}

}  // namespace pc
