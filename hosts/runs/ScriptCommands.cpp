/*
 * Turns script commands into lines of text, and command names back into commands. The line
 * builders take a command's word from nameOf, which scriptCommandNamed also matches against, so
 * both directions share one table. Nothing here keeps state, and no builder adds a line end.
 */
#include "hosts/runs/ScriptCommands.hpp"

#include "hosts/common/StateHash.hpp"
#include "machine/KeyNames.hpp"

namespace pc {

namespace {

std::string hexByte(uint8_t byte) {
  const char* hex = "0123456789abcdef";
  // The high four bits come first and a leading zero is kept, so 0x0A gives "0a".
  return {hex[byte >> 4], hex[byte & 0xF]};
}

std::string withName(ScriptCommand command, const std::string& arguments) {
  return std::string(nameOf(command)) + " " + arguments;
}

const char* stickLetter(Stick stick) { return stick == Stick::A ? "A" : "B"; }

// nameOf finds a command's name at the command's own place in the table.
constexpr bool namesInTheCommandsOrder() {
  // Checked while compiling: an entry out of place, or one left empty after the first, stops the
  // build instead of making nameOf return another command's word.
  for (size_t i = 0; i < scriptCommandNames.size(); ++i) {
    if (size_t(scriptCommandNames[i].command) != i) return false;
  }
  return true;
}
static_assert(namesInTheCommandsOrder(), "scriptCommandNames lists the commands in their order");

}  // namespace

std::optional<ScriptCommand> scriptCommandNamed(std::string_view name) {
  for (const ScriptCommandName& entry : scriptCommandNames) {
    if (entry.name == name) return entry.command;
  }
  return std::nullopt;
}

// A plain index with no search, which is right only while each entry sits at its enumerator's
// value.
std::string_view nameOf(ScriptCommand command) { return scriptCommandNames[size_t(command)].name; }

std::string keyLine(Keystroke key) {
  // A word that starts with '#' would be read as a comment: such a key goes by its codes.
  if (auto name = keyNameOf(key); name && (*name)[0] != '#') return withName(ScriptCommand::key, *name);
  // Two hex digits each, character before scan code: character 0x23 with scan code 0x04 gives "key
  // 23:04".
  return withName(ScriptCommand::key, hexByte(key.character) + ":" + hexByte(key.scanCode));
}

std::string stickLine(Stick stick, const std::string& x, const std::string& y) {
  return withName(ScriptCommand::stick, std::string(stickLetter(stick)) + " " + x + " " + y);
}

std::string stickNoneLine(Stick stick) {
  return withName(ScriptCommand::stick, std::string(stickLetter(stick)) + " none");
}

std::string buttonLine(Stick stick, int button, bool held) {
  // The stick's letter and the button number form one word: button 2 of stick B, held, gives
  // "press B2".
  return withName(held ? ScriptCommand::press : ScriptCommand::release, stickLetter(stick) + std::to_string(button));
}

std::string waitLine(uint64_t us) { return withName(ScriptCommand::wait, scriptDuration(us)); }

std::string recordLine(const std::string& name, int width, int height) {
  return withName(ScriptCommand::record, name + " " + std::to_string(width) + "x" + std::to_string(height));
}

// Does not go through withName, which would leave a space after the word.
std::string stopLine() { return std::string(nameOf(ScriptCommand::stop)); }

std::string verifyLine(uint64_t stateHash) { return withName(ScriptCommand::verify, stateHashText(stateHash)); }

std::string pictureLine(uint64_t pictureHash) { return withName(ScriptCommand::picture, stateHashText(pictureHash)); }

std::string endLine(int exitStatus) { return withName(ScriptCommand::end, std::to_string(exitStatus)); }

std::string setupLine(ScriptCommand command) { return std::string(nameOf(command)); }

// Takes the largest unit that divides the time exactly, so nothing is rounded: 2000000 gives "2s",
// 1500000 gives "1500ms" and 1500 gives "1500us". Zero divides evenly and gives "0s".
std::string scriptDuration(uint64_t us) {
  if (us % 1'000'000 == 0) return std::to_string(us / 1'000'000) + "s";
  if (us % 1000 == 0) return std::to_string(us / 1000) + "ms";
  return std::to_string(us) + "us";
}

}  // namespace pc
