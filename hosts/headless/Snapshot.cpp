#include "hosts/headless/Snapshot.hpp"

#include <array>
#include <memory>
#include <sstream>

#include "hosts/common/AtomicFile.hpp"
#include "hosts/common/PngFile.hpp"
#include "hosts/common/ScreenImage.hpp"
#include "hosts/common/StateHash.hpp"

namespace pc {

namespace {

// The casts to int make a byte-sized value print as a number and not as a character. The machine
// counts the cursor from 0 and the file from 1, like the script's `cursor` command.
std::string stateJson(const Machine& machine, const SnapshotMoment& moment) {
  std::ostringstream json;
  json << "{\n"
       << "  \"mode\": " << int(machine.vga.mode) << ",\n"
       << "  \"cursor\": [" << machine.vga.cursorColumn + 1 << ", " << machine.vga.cursorRow + 1 << "],\n"
       << "  \"cursorVisible\": " << (machine.vga.cursorVisible ? "true" : "false") << ",\n"
       << "  \"textAttribute\": " << int(machine.console.attribute) << ",\n"
       << "  \"clockUs\": " << moment.clockUs << ",\n"
       << "  \"state\": \"" << stateHashText(stateHash(machine)) << "\"";
  // The comma goes in front of the optional field, so the JSON is well formed with or without it.
  if (moment.exitStatus) json << ",\n  \"exitStatus\": " << *moment.exitStatus;
  json << "\n}\n";
  return json.str();
}

}  // namespace

std::string textScreenLines(const TextScreen& screen) {
  std::string text;
  // One more than the columns, for the line end: 81 * 25 = 2025 bytes.
  text.reserve((TextScreen::columns + 1) * TextScreen::rows);
  for (int row = 0; row < TextScreen::rows; ++row) {
    for (int column = 0; column < TextScreen::columns; ++column) {
      // The cell's character code goes out as one raw byte, with no conversion to UTF-8.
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
  const auto& window = machine.vga.videoWindow;
  std::string dac;
  for (const DacEntry& entry : machine.vga.dac.entries()) {
    dac += char(entry.red);
    dac += char(entry.green);
    dac += char(entry.blue);
  }
  std::string vram(window.begin(), window.end());
  std::string text = textScreenLines(machine.vga.textScreen);
  std::string json = stateJson(machine, moment);
  struct Part {
    const char* extension;
    const std::string* bytes;  // none for the picture
  };
  const std::array<Part, 5> parts{
      {{".png", nullptr}, {".vram", &vram}, {".dac", &dac}, {".txt", &text}, {".json", &json}}};
  // Every file is opened before any is written, so that a name that cannot be written
  // (a folder, a socket, a FIFO that no program reads) stops the snapshot before a FIFO
  // or a device among its files is written to; and every file is written in full, and
  // its name found free, before any takes its name, so that a failure leaves an earlier
  // snapshot of the name as it was.
  std::array<std::unique_ptr<AtomicFile>, parts.size()> files;
  for (size_t i = 0; i < parts.size(); ++i) {
    files[i] = std::make_unique<AtomicFile>(folder, name + parts[i].extension);
    if (!files[i]->ok()) {
      error = "cannot write " + files[i]->error();
      return false;
    }
  }
  for (size_t i = 0; i < parts.size(); ++i) {
    AtomicFile& file = *files[i];
    bool written =
        parts[i].bytes == nullptr ? writePng(file, image) : file.write(parts[i].bytes->data(), parts[i].bytes->size());
    if (!written || !file.nameFree()) {
      error = "cannot write " + file.error();
      return false;
    }
  }
  for (auto& file : files) {
    if (!file->commit()) {
      error = "cannot write " + file->error();
      return false;
    }
  }
  return true;
}

}  // namespace pc
