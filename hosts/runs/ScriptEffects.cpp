/*
 * Carries out parsed script commands on a Machine and compares the machine with what a script
 * expects. applySetup writes the starting state, applyInput passes input on to the keyboard or
 * game port, and failedCheck hashes the machine and words any mismatch. The kind of a command is
 * the alternative its action variant holds, and a kind that a function does not handle changes
 * nothing.
 */
#include "hosts/runs/ScriptEffects.hpp"

#include "hosts/common/StateHash.hpp"

namespace pc {

void applySetup(Machine& machine, const ScriptSetup& setup) {
  machine.vga.hasMode13h = !setup.noVga;
  // A heap size the script does not give leaves the machine's own capacity in place.
  if (setup.nearHeapBytes) machine.nearHeap.setCapacity(*setup.nearHeapBytes);
  if (setup.farHeapBytes) machine.farHeap.setCapacity(*setup.farHeapBytes);
  if (setup.attribute) {
    // The screen at start is blank in that attribute; the console takes it from the
    // cell under the cursor with the blink bit cleared.
    machine.vga.textScreen.clear(*setup.attribute);
    // Bit 7 is masked off: attribute 0x9F clears the screen as 0x9F, but the console writes with
    // 0x1F.
    machine.console.attribute = *setup.attribute & 0x7F;
  }
  // The setup counts columns and rows from 1, the machine from 0, so column 1 becomes 0.
  machine.vga.cursorColumn = setup.cursorColumn - 1;
  machine.vga.cursorRow = setup.cursorRow - 1;
}

bool applyInput(Machine& machine, const TimedCommand& command) {
  if (const auto* key = std::get_if<KeyCommand>(&command.action)) {
    machine.keyboard.push(key->character, key->scanCode);
  } else if (const auto* stick = std::get_if<StickCommand>(&command.action)) {
    if (stick->attached) {
      machine.gamePort.attach(stick->stick, stick->x, stick->y);
    } else {
      machine.gamePort.detach(stick->stick);
    }
  } else if (const auto* button = std::get_if<ButtonCommand>(&command.action)) {
    machine.gamePort.setButton(button->button, button->held);
  } else {
    // Tells the caller that the command was not input and is still to be dealt with.
    return false;
  }
  return true;
}

bool isCheck(const TimedCommand& command) {
  return std::holds_alternative<VerifyCommand>(command.action) ||
         std::holds_alternative<PictureCommand>(command.action);
}

std::optional<std::string> failedCheck(const Machine& machine, const TimedCommand& command,
                                       const std::string& scriptName) {
  std::string found;
  uint64_t expected = 0;
  if (const auto* verify = std::get_if<VerifyCommand>(&command.action)) {
    uint64_t state = stateHash(machine);
    if (state == verify->stateHash) return std::nullopt;
    found = "state " + stateHashText(state);
    expected = verify->stateHash;
  } else if (const auto* picture = std::get_if<PictureCommand>(&command.action)) {
    std::optional<uint64_t> left = lastPictureHash(machine);
    // An empty optional equals no value, so a machine with no picture fails the check whatever
    // hash is expected, even 0.
    if (left == picture->pictureHash) return std::nullopt;
    found = left ? "last picture " + stateHashText(*left) : "no picture left";
    expected = picture->pictureHash;
  } else {
    // A command that is no check gives the same answer as a check that holds; isCheck tells the
    // two apart.
    return std::nullopt;
  }
  return scriptName + ":" + std::to_string(command.line) + ": the run went another way (" + found + ", expected " +
         stateHashText(expected) + ")";
}

}  // namespace pc
