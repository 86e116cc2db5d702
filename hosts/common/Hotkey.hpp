#pragma once
// The keys that belong to the host and never reach the demo, whichever input they come
// from (the window's keys, the terminal's bytes).

namespace pc {

enum class Hotkey { none, toggleFullscreen, screenshot, record };

}  // namespace pc
