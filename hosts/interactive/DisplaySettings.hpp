#pragma once
// The user's say in where mode 13h is shown, from the environment:
//
//   PCSIM_DISPLAY=window|terminal|none   a window (where one can open), the terminal the
//                                        demo runs in (also on a desktop), or nowhere (the
//                                        adapter then has no mode 13h); unset: a window
//                                        where one can open, else the terminal
//   PCSIM_TERMINAL_GRAPHICS=auto|kitty|sixel|symbols|256   the terminal's protocol,
//                                        forced (auto: chosen, as when unset); with a ?
//                                        after it (auto?), a line on standard error
//                                        says which protocol and size, and why
//   PCSIM_TERMINAL_FPS=N                 the terminal's most frames a second (default 30)
//   PCSIM_SCALE=integer|fit              the window's picture scaled by whole numbers, or
//                                        the largest 4:3 that fits (default: fit;
//                                        hosts/common/PictureLayout.hpp)
//
// A value that is not one of these is reported and the default is taken instead.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "hosts/common/PictureLayout.hpp"
#include "hosts/terminal/TerminalProtocol.hpp"

namespace pc {

enum class DisplayChoice { automatic, window, terminal, none };

struct DisplaySettings {
  static constexpr int defaultTerminalFramesPerSecond = 30;
  static constexpr int mostTerminalFramesPerSecond = 1000;

  DisplayChoice display = DisplayChoice::automatic;
  std::optional<TerminalProtocol> terminalProtocol;
  bool tellTerminalGraphics = false;
  int terminalFramesPerSecond = defaultTerminalFramesPerSecond;
  PictureScale scale = PictureScale::fit;
};

// The settings from variables as lookup gives them (nullptr: unset); a line for each
// bad value is added to problems.
DisplaySettings readDisplaySettings(const std::function<const char*(const char*)>& lookup,
                                    std::vector<std::string>& problems);

}  // namespace pc
