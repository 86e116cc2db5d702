#pragma once
// Watching a technique work in the page: what the page host asks of the page for it,
// through JavaScript (emscripten only). The page's scripts (web/page.js,
// web/inspector.js) may define the hooks on `Module` that these call:
// pcsimSpeedShown(name), pcsimSpeedRefused(text), pcsimToggleInspector(),
// pcsimInspection(data); without them the calls do nothing. The page's controls reach
// the host through the functions exported beside them (BrowserInspector.cpp):
// pcsimSlower(), pcsimFaster(), pcsimStep(toNextCall), pcsimShowInspector(shown) and
// pcsimInspect(x, y), the last once an animation frame while the inspector is shown.

#include <optional>
#include <string>

namespace pc::browser {

// The speed the run goes at now, by its name (hosts/runs/Speed.hpp).
void reportSpeed(const char* name);
// The page asked for a speed it has no such name for: what the page says of it.
void refuseSpeed(const char* text);
// The speed the page's address asks for (NAME.html?speed=SPEED), taken once; none
// without one.
std::optional<std::string> takeStartSpeed();
// Ctrl+F3: the page shows or hides its inspector.
void toggleInspector();
// What the inspector found, as one JSON object (hosts/inspector/InspectorText.hpp).
void showInspection(const char* json);

}  // namespace pc::browser
