#pragma once
// The keys that belong to the host and never reach the demo, whichever input they come
// from (the window's keys, the terminal's bytes). The same keys in both, keys that every
// desktop delivers to a window and every terminal encodes:
//   Ctrl+F5              screenshot (Shift makes it the recording key)
//   Ctrl+Shift+F5        starts and stops a GIF recording (Ctrl+Alt+F5 and
//                        Ctrl+Alt+Shift+F5 as aliases where they arrive: Xorg takes
//                        Ctrl+Alt+F5 as the switch to text console 5)
//   Pause, Alt+Pause     pauses and goes on; Ctrl+F2 as well, for terminals that send
//                        nothing for Pause
//   Ctrl+F6              saves the run so far as a script
//   Ctrl+F1              shows the hotkeys (the window's title, a terminal's last line)
//   Ctrl+F3              shows and hides the inspector of the machine
//   Ctrl+F7, Ctrl+F8     slower, faster (hosts/runs/Speed.hpp)
//   Ctrl+F9              while paused, the next single change of the screen;
//                        Ctrl+Shift+F9 every change to the demo's next call
//   Alt+Enter            full screen (the window)
//   Ctrl+F4              quits, as closing the window does (the window; a terminal
//                        has Ctrl+C)

namespace pc {

enum class Hotkey {
  none,
  toggleFullscreen,
  screenshot,
  record,
  saveRun,
  pause,
  help,
  inspector,
  slower,
  faster,
  stepChange,
  stepToCall,
  quit
};

// The hotkeys in a line, as help shows them: in the window, and in the terminal, where
// Alt+Enter does nothing.
inline constexpr const char* hotkeySummary =
    "Ctrl+F5 screenshot, Ctrl+Shift+F5 GIF, Ctrl+F6 save the run, Pause (or Ctrl+F2) pause, Ctrl+F7/F8 slower/faster, "
    "Ctrl+F9 step (Shift: to the next call), Ctrl+F3 inspector, Alt+Enter full screen, Ctrl+F4 quit, Ctrl+F1 help";
inline constexpr const char* terminalHotkeySummary =
    "Ctrl+F5 screenshot, Ctrl+Shift+F5 GIF, Ctrl+F6 save the run, Pause (or Ctrl+F2) pause, Ctrl+F7/F8 slower/faster, "
    "Ctrl+F9 step (Shift: to the next call), Ctrl+F3 inspector, Ctrl+F1 help";

}  // namespace pc
