#pragma once
// The commands of the script language (Script.hpp), by name, in one table that the
// reader reads lines by and the writers below write them with, so that no command can
// be written that the reader does not know. Each writer gives one line, without its
// line end, in the form the reader reads back to the same command.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "machine/GamePort.hpp"
#include "machine/Keys.hpp"

namespace pc {

enum class ScriptCommand {
  novga,
  nearheap,
  farheap,
  attribute,
  cursor,
  portfired,
  exact,
  wait,
  key,
  stick,
  press,
  release,
  snap,
  record,
  stop,
  verify,
  picture,
  end,
};

struct ScriptCommandName {
  ScriptCommand command;
  std::string_view name;
};

inline constexpr std::array<ScriptCommandName, 18> scriptCommandNames{{
    {ScriptCommand::novga, "novga"},
    {ScriptCommand::nearheap, "nearheap"},
    {ScriptCommand::farheap, "farheap"},
    {ScriptCommand::attribute, "attribute"},
    {ScriptCommand::cursor, "cursor"},
    {ScriptCommand::portfired, "portfired"},
    {ScriptCommand::exact, "exact"},
    {ScriptCommand::wait, "wait"},
    {ScriptCommand::key, "key"},
    {ScriptCommand::stick, "stick"},
    {ScriptCommand::press, "press"},
    {ScriptCommand::release, "release"},
    {ScriptCommand::snap, "snap"},
    {ScriptCommand::record, "record"},
    {ScriptCommand::stop, "stop"},
    {ScriptCommand::verify, "verify"},
    {ScriptCommand::picture, "picture"},
    {ScriptCommand::end, "end"},
}};

// The command of that name, if there is one.
std::optional<ScriptCommand> scriptCommandNamed(std::string_view name);
std::string_view nameOf(ScriptCommand command);

// The lines a run's script is written with.
std::string keyLine(Keystroke key);
// x and y as the words to write (RunLog writes the shortest that reads back the same).
std::string stickLine(Stick stick, const std::string& x, const std::string& y);
std::string stickNoneLine(Stick stick);
// button: 1 or 2 of the stick.
std::string buttonLine(Stick stick, int button, bool held);
std::string waitLine(uint64_t us);
// A recording of the screen into NAME.gif at width x height, and its end.
std::string recordLine(const std::string& name, int width, int height);
std::string stopLine();
std::string verifyLine(uint64_t stateHash);
std::string pictureLine(uint64_t pictureHash);
std::string endLine(int exitStatus);
std::string setupLine(ScriptCommand command);  // novga, portfired, exact: no arguments

// A duration as a `wait` takes it: whole seconds as s, whole milliseconds as ms, else us.
std::string scriptDuration(uint64_t us);

}  // namespace pc
