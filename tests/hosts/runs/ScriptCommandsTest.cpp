// The script language's one table of commands: every command it names is read, and
// every line that a run's script is written with reads back to the command written.

#include <gtest/gtest.h>

#include "hosts/runs/Script.hpp"
#include "hosts/runs/ScriptCommands.hpp"

namespace {

using namespace pc;

TEST(ScriptCommandsTest, EveryCommandOfTheTableIsKnownToTheReader) {
  for (const ScriptCommandName& entry : scriptCommandNames) {
    // Only the bare command word is parsed, so a command that needs arguments still ends in a
    // ScriptError. That is accepted here: only the message "unknown command" would show that the
    // reader lacks an entry of the table.
    auto parsed = parseScript(std::string(entry.name) + "\n");
    if (auto* error = std::get_if<ScriptError>(&parsed)) {
      EXPECT_EQ(error->message.find("unknown command"), std::string::npos) << entry.name << ": " << error->message;
    }
    // The two lookups must undo each other for each entry, so two entries that shared a name but
    // not a command, or a command but not a name, would fail here.
    EXPECT_EQ(scriptCommandNamed(entry.name), entry.command);
    EXPECT_EQ(nameOf(entry.command), entry.name);
  }
  EXPECT_EQ(scriptCommandNamed("fly"), std::nullopt);
}

TEST(ScriptCommandsTest, EveryLineWrittenReadsBackToTheCommandWritten) {
  struct Case {
    std::string line;
    std::string expected;  // what the command read back says, in the test's words
  };
  // Flattens a parsed script into one string, so that a single comparison covers the setup flags,
  // the order of the commands, their times and their values. A kind of command without a branch
  // here would show only its time.
  auto described = [](const Script& script) {
    std::string text;
    if (script.setup.exact) text += "exact;";
    if (script.setup.noVga) text += "novga;";
    if (script.setup.portFired) text += "portfired;";
    for (const TimedCommand& command : script.commands) {
      text += "@" + std::to_string(command.timeUs) + " ";
      if (const auto* key = std::get_if<KeyCommand>(&command.action)) {
        text += "key " + std::to_string(key->character) + ":" + std::to_string(key->scanCode);
      } else if (const auto* stick = std::get_if<StickCommand>(&command.action)) {
        // std::to_string writes six decimals, which is why "0.25" is expected back as 0.250000.
        text += std::string("stick ") + (stick->stick == Stick::A ? "A" : "B") +
                (stick->attached ? " " + std::to_string(stick->x) + " " + std::to_string(stick->y) : " none");
      } else if (const auto* button = std::get_if<ButtonCommand>(&command.action)) {
        text += "button " + std::to_string(button->button) + (button->held ? " held" : " let go");
      } else if (const auto* verify = std::get_if<VerifyCommand>(&command.action)) {
        text += "verify " + std::to_string(verify->stateHash);
      } else if (const auto* picture = std::get_if<PictureCommand>(&command.action)) {
        text += "picture " + std::to_string(picture->pictureHash);
      } else if (const auto* end = std::get_if<EndCommand>(&command.action)) {
        text += "end " + std::to_string(end->exitStatus);
      }
      text += ";";
    }
    // A wait leaves no command behind, so the end time is its only trace: 3,000,000 + 3,001,000 +
    // 7 gives "until 6001007".
    return text + "until " + std::to_string(script.endUs);
  };
  // A button is written as a stick and a 1 or 2 but read back as one number across both sticks: A2
  // becomes 1 and B1 becomes 2.
  const Case cases[] = {
      {keyLine({'a', 0x1E}), "@0 key 97:30;until 0"},
      {keyLine({0, 0x48}), "@0 key 0:72;until 0"},      // up, by its name
      {keyLine({'#', 0x04}), "@0 key 35:4;until 0"},    // a name that would start a comment
      {keyLine({0x01, 0x7F}), "@0 key 1:127;until 0"},  // no name: by its codes
      {stickLine(Stick::B, "0.25", "1"), "@0 stick B 0.250000 1.000000;until 0"},
      {stickNoneLine(Stick::A), "@0 stick A none;until 0"},
      {buttonLine(Stick::A, 2, true), "@0 button 1 held;until 0"},
      {buttonLine(Stick::B, 1, false), "@0 button 2 let go;until 0"},
      {waitLine(3'000'000) + "\n" + waitLine(3'001'000) + "\n" + waitLine(7), "until 6001007"},
      {verifyLine(0x0123456789abcdefull), "@0 verify 81985529216486895;until 0"},
      {pictureLine(0xfedcba9876543210ull), "@0 picture 18364758544493064720;until 0"},
      {endLine(143), "@0 end 143;until 0"},
      {setupLine(ScriptCommand::exact) + "\n" + setupLine(ScriptCommand::novga) + "\n" +
           setupLine(ScriptCommand::portfired),
       "exact;novga;portfired;until 0"},
  };
  for (const Case& c : cases) {
    auto parsed = parseScript(c.line + "\n");
    // The streamed message is evaluated only when the assertion fails, so std::get<ScriptError>
    // does not throw for a line that parsed.
    ASSERT_TRUE(std::holds_alternative<Script>(parsed)) << c.line << ": " << std::get<ScriptError>(parsed).message;
    EXPECT_EQ(described(std::get<Script>(parsed)), c.expected) << c.line;
  }
}

}  // namespace
