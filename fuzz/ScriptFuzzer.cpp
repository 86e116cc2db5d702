// Fuzz target of the script reader of the headless host. Any bytes give either an
// error that names a line of the text, or a script whose commands are in time order
// within a year of virtual time. A script that reads is then run on a fresh machine by
// a stand-in demo that polls the keyboard, reads the joysticks and waits in steps of
// up to a minute until the script's end, so every command takes effect (snapshots
// are left out: they would write files; so are `verify`, `end` and `exact`, which stop
// a run that went another way than a saved one).

#include <algorithm>
#include <cstdint>
#include <string>
#include <variant>

#include "fuzz/FuzzCheck.hpp"
#include "hosts/headless/HeadlessHost.hpp"
#include "hosts/runs/Script.hpp"
#include "machine/Machine.hpp"
#include "platform/Hardware.hpp"
#include "platform/Keyboard.hpp"
#include "platform/Timing.hpp"

namespace {

constexpr uint64_t yearUs = 365ull * 24 * 3600 * 1000 * 1000;
constexpr uint64_t longestDelayMs = 60'000;

int linesIn(const std::string& text) {
  int lines = int(std::count(text.begin(), text.end(), '\n'));
  return text.empty() || text.back() == '\n' ? lines : lines + 1;
}

void checkScript(const pc::Script& script, int lines) {
  const pc::ScriptSetup& setup = script.setup;
  FUZZ_CHECK(setup.cursorColumn >= 1 && setup.cursorColumn <= 80);
  FUZZ_CHECK(setup.cursorRow >= 1 && setup.cursorRow <= 25);
  FUZZ_CHECK(!setup.nearHeapBytes || *setup.nearHeapBytes <= 65536);
  FUZZ_CHECK(script.endUs <= yearUs);
  uint64_t timeUs = 0;
  int line = 0;
  for (const pc::TimedCommand& command : script.commands) {
    FUZZ_CHECK(command.timeUs >= timeUs && command.timeUs <= script.endUs);
    FUZZ_CHECK(command.line > line && command.line <= lines);
    timeUs = command.timeUs;
    line = command.line;
    if (auto* stick = std::get_if<pc::StickCommand>(&command.action)) {
      FUZZ_CHECK(stick->stick == pc::Stick::A || stick->stick == pc::Stick::B);
      FUZZ_CHECK(stick->x >= 0 && stick->x <= 1 && stick->y >= 0 && stick->y <= 1);
    } else if (auto* button = std::get_if<pc::ButtonCommand>(&command.action)) {
      FUZZ_CHECK(button->button >= 0 && button->button < 4);
    } else if (auto* snap = std::get_if<pc::SnapCommand>(&command.action)) {
      FUZZ_CHECK(!snap->name.empty() && snap->name[0] != '.');
      FUZZ_CHECK(snap->name.find('/') == std::string::npos);
    }
  }
}

void checkJoysticks() {
  Registers r;
  r.setAh(0x84);
  r.dx = 1;
  callInterrupt(0x15, r);
  FUZZ_CHECK(r.ax <= 319 && r.bx <= 199 && r.cx <= 319 && r.dx <= 199);
}

void checkMachine() {
  const pc::Machine& m = pc::machine();
  FUZZ_CHECK(m.vga.cursorColumn >= 0 && m.vga.cursorColumn < 80);
  FUZZ_CHECK(m.vga.cursorRow >= 0 && m.vga.cursorRow < 25);
  FUZZ_CHECK(m.keyboard.queuedKeystrokes() <= pc::KeyboardBuffer::capacity);
}

// The stand-in demo: runs until the virtual clock reaches the script's end.
void runUntil(const pc::HeadlessHost& host, uint64_t endUs) {
  while (host.clockUs() < endUs) {
    while (keyPending()) readKey();
    checkJoysticks();
    checkMachine();
    uint64_t remainingMs = (endUs - host.clockUs() + 999) / 1000;
    if (remainingMs > 0) delayMs(uint16_t(std::min(remainingMs, longestDelayMs)));
  }
  while (keyPending()) readKey();
  checkMachine();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  auto parsed = pc::parseScript(text);
  if (auto* error = std::get_if<pc::ScriptError>(&parsed)) {
    FUZZ_CHECK(error->line >= 1 && error->line <= linesIn(text));
    FUZZ_CHECK(!error->message.empty());
    return 0;
  }
  pc::Script script = std::get<pc::Script>(std::move(parsed));
  checkScript(script, linesIn(text));

  // The run writes no files (snapshots and recordings are left out), and nothing
  // stops it (`verify`, `end`, `exact` are left out).
  std::erase_if(script.commands, [](const pc::TimedCommand& command) {
    return std::holds_alternative<pc::SnapCommand>(command.action) ||
           std::holds_alternative<pc::RecordCommand>(command.action) ||
           std::holds_alternative<pc::StopCommand>(command.action) ||
           std::holds_alternative<pc::VerifyCommand>(command.action) ||
           std::holds_alternative<pc::EndCommand>(command.action);
  });
  script.setup.exact = false;
  uint64_t endUs = script.endUs;
  pc::ScriptSetup setup = script.setup;
  pc::resetMachine();
  pc::HeadlessHost host(pc::machine(), std::move(script), "fuzz", {});
  pc::setHost(&host);
  try {
    host.start();
    checkMachine();
    runUntil(host, endUs);
  } catch (const pc::RunStopped&) {
    FUZZ_CHECK(!"a run that keeps within its script is never stopped");
  }
  pc::setHost(nullptr);

  const pc::Machine& m = pc::machine();
  if (setup.nearHeapBytes) FUZZ_CHECK(m.nearHeap.capacity() == *setup.nearHeapBytes);
  if (setup.farHeapBytes) FUZZ_CHECK(m.farHeap.capacity() == *setup.farHeapBytes);
  FUZZ_CHECK(m.vga.hasMode13h == !setup.noVga);
  return 0;
}
