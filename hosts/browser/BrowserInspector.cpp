// Watching a technique work in the page: the speed the address asks for, the page's
// Slower, Faster, Step and Step to next call buttons, and its inspector, which asks
// for the machine's state once an animation frame while it is shown. With the
// inspector hidden nothing of it is gathered, and the changes are not counted.

#include "hosts/browser/BrowserInspector.hpp"

#include <emscripten.h>

#include <cmath>

#include "hosts/browser/BrowserHost.hpp"
#include "hosts/browser/BrowserPage.hpp"
#include "hosts/inspector/InspectorText.hpp"
#include "machine/HardwareConstants.hpp"
#include "machine/Machine.hpp"

// clang-format off
EM_JS(void, pcsimReportSpeed, (const char* name), {
  if (Module.pcsimSpeedShown) Module.pcsimSpeedShown(UTF8ToString(name));
});

EM_JS(void, pcsimRefuseSpeed, (const char* text), {
  if (Module.pcsimSpeedRefused) Module.pcsimSpeedRefused(UTF8ToString(text));
});

EM_JS(int, pcsimStartSpeedBytes, (), {
  if (typeof Module.pcsimStartSpeed !== 'string') return -1;
  Module.pcsimStartSpeedBytes = new TextEncoder().encode(Module.pcsimStartSpeed);
  return Module.pcsimStartSpeedBytes.length;
});

EM_JS(void, pcsimCopyStartSpeed, (char* name), {
  HEAPU8.set(Module.pcsimStartSpeedBytes, name);
  Module.pcsimStartSpeed = null;
  Module.pcsimStartSpeedBytes = null;
});

EM_JS(void, pcsimToggleInspector, (), {
  if (Module.pcsimToggleInspector) Module.pcsimToggleInspector();
});

EM_JS(void, pcsimShowInspection, (const char* json), {
  if (Module.pcsimInspection) Module.pcsimInspection(JSON.parse(UTF8ToString(json)));
});
// clang-format on

namespace pc {

namespace browser {

void reportSpeed(const char* name) { pcsimReportSpeed(name); }
void refuseSpeed(const char* text) { pcsimRefuseSpeed(text); }
std::optional<std::string> takeStartSpeed() {
  int bytes = pcsimStartSpeedBytes();
  if (bytes < 0) return std::nullopt;
  std::string name(size_t(bytes), '\0');
  pcsimCopyStartSpeed(name.data());
  return name;
}
void toggleInspector() { pcsimToggleInspector(); }
void showInspection(const char* json) { pcsimShowInspection(json); }

}  // namespace browser

void BrowserHost::startAtSpeedOfPage() {
  reportSpeed();
  std::optional<std::string> name = browser::takeStartSpeed();
  if (!name) return;
  // Paused before the first change: the demo runs to the first call after it has drawn,
  // where what it drew is held back, and a step shows it one change at a time.
  std::optional<StartSpeed> start = startSpeedNamed(*name);
  if (start && start->paused) {
    calls_.pauseBeforeFirstChange();
    return;
  }
  std::optional<Speed> speed = start ? std::optional<Speed>(start->speed) : std::nullopt;
  if (speed && (speed->kind != Speed::Kind::max || calls_.run().replaying())) {
    calls_.setSpeed(*speed);
    return;
  }
  std::string text = speed ? "max is a speed for replays only (a #run= link or a dropped script): "
                           : "the speed \"" + name->substr(0, 40) +
                                 "\" is not one of " + startSpeedNames + ": ";
  browser::refuseSpeed((text + "the demo runs at full speed").c_str());
}

void BrowserHost::setSpeed(Speed speed) {
  if (calls_.setSpeed(speed)) browser::wakeSleep();
}

void BrowserHost::goSlower() { setSpeed(slowerThan(calls_.speed())); }

void BrowserHost::goFaster() { setSpeed(fasterThan(calls_.speed(), calls_.run().replaying())); }

void BrowserHost::step(LiveCalls::Step step) {
  if (!calls_.step(step)) return;
  // A demo stepped on is working, not waiting at its poll, however long it was paused:
  // else its next poll could sleep until input, with the step not yet made.
  calls_.pacing().screenChanged(calls_.pacing().now());
  browser::wakeSleep();
}

void BrowserHost::showInspector(bool shown) { calls_.countChanges(shown); }

void BrowserHost::inspect(std::optional<PointerAt> pointer) {
  Inspection seen = inspector_.look(machine_, calls_, pointer);
  browser::showInspection(inspectionJson(seen).c_str());
}

void BrowserHost::reportSpeed() { browser::reportSpeed(speedName(calls_.speed()).c_str()); }

}  // namespace pc

// The page's controls for watching a technique work (web/page.js, web/inspector.js);
// they do nothing before the run starts or once it has ended.
extern "C" {
EMSCRIPTEN_KEEPALIVE void pcsimSlower() {
  if (pc::BrowserHost* host = pc::BrowserHost::active()) host->goSlower();
}

EMSCRIPTEN_KEEPALIVE void pcsimFaster() {
  if (pc::BrowserHost* host = pc::BrowserHost::active()) host->goFaster();
}

EMSCRIPTEN_KEEPALIVE void pcsimStep(int toNextCall) {
  if (pc::BrowserHost* host = pc::BrowserHost::active())
    host->step(toNextCall != 0 ? pc::LiveCalls::Step::call : pc::LiveCalls::Step::change);
}

EMSCRIPTEN_KEEPALIVE void pcsimShowInspector(int shown) {
  if (pc::BrowserHost* host = pc::BrowserHost::active()) host->showInspector(shown != 0);
}

// x and y: where the pointer is on the picture, each from 0 to 1 (negative for
// nowhere), as a pixel in mode 13h or a cell in text mode.
EMSCRIPTEN_KEEPALIVE void pcsimInspect(double x, double y) {
  pc::BrowserHost* host = pc::BrowserHost::active();
  if (host == nullptr) return;
  std::optional<pc::PointerAt> pointer;
  if (x >= 0 && y >= 0 && x < 1 && y < 1) {
    bool graphics = pc::machine().vga.mode == pc::graphicsMode;
    int columns = graphics ? pc::screenWidth : pc::TextScreen::columns;
    int rows = graphics ? pc::screenHeight : pc::TextScreen::rows;
    pointer = pc::PointerAt{int(std::floor(x * columns)), int(std::floor(y * rows))};
  }
  host->inspect(pointer);
}
}
