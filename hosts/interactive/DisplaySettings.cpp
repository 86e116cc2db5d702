/*
 * Turns four environment variables into a DisplaySettings, starting from its defaults and changing
 * a field only where the variable asks for something else. A bad value adds a line to problems and
 * reading goes on, so one call can report several. The variables come through lookup, so another
 * source can take the environment's place.
 */
#include "hosts/interactive/DisplaySettings.hpp"

#include <charconv>
#include <string_view>

namespace pc {

DisplaySettings readDisplaySettings(const std::function<const char*(const char*)>& lookup,
                                    std::vector<std::string>& problems) {
  DisplaySettings settings;
  // A variable set to the empty string counts as unset: it is neither applied nor reported. The
  // view points into lookup's own string, which must stay as it is while its setting is read.
  auto valueOf = [&](const char* name) -> std::optional<std::string_view> {
    const char* value = lookup(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string_view(value);
  };
  if (auto display = valueOf("PCSIM_DISPLAY")) {
    if (*display == "window") {
      settings.display = DisplayChoice::window;
    } else if (*display == "terminal") {
      settings.display = DisplayChoice::terminal;
    } else if (*display == "none") {
      settings.display = DisplayChoice::none;
    } else {
      problems.push_back("PCSIM_DISPLAY is \"" + std::string(*display) + "\", not window, terminal or none");
    }
  }
  if (auto graphics = valueOf("PCSIM_TERMINAL_GRAPHICS")) {
    // With "sixel?" the flag is set and "sixel" is looked up; a lone "?" is not shortened and is
    // looked up as it stands.
    std::string_view name = *graphics;
    // A "?" after the name: the choice is told on standard error.
    if (name.size() > 1 && name.back() == '?') {
      settings.tellTerminalGraphics = true;
      name.remove_suffix(1);
    }
    if (name != "auto") {
      settings.terminalProtocol = terminalProtocolNamed(name);
      if (!settings.terminalProtocol) {
        // The ? may have set this just above; a refused value must leave nothing of itself behind.
        settings.tellTerminalGraphics = false;
        problems.push_back("PCSIM_TERMINAL_GRAPHICS is \"" + std::string(*graphics) +
                           "\", not auto, kitty, sixel, symbols or 256 (each with ? after it to be told the choice)");
      }
    }
  }
  if (auto rate = valueOf("PCSIM_TERMINAL_FPS")) {
    int number = 0;
    auto [end, error] = std::from_chars(rate->data(), rate->data() + rate->size(), number);
    // from_chars stops at the first character that is not part of a number, so the end is checked
    // too: "30fps" gives 30 but stops at the f and is refused. "0" and "1001" fail the range, and
    // a number too large for int comes back as an error.
    if (error == std::errc() && end == rate->data() + rate->size() && number >= 1 &&
        number <= DisplaySettings::mostTerminalFramesPerSecond) {
      settings.terminalFramesPerSecond = number;
    } else {
      problems.push_back("PCSIM_TERMINAL_FPS is \"" + std::string(*rate) + "\", not a number of frames from 1 to " +
                         std::to_string(DisplaySettings::mostTerminalFramesPerSecond));
    }
  }
  if (auto scale = valueOf("PCSIM_SCALE")) {
    if (*scale == "integer") {
      settings.scale = PictureScale::integer;
    } else if (*scale != "fit") {
      problems.push_back("PCSIM_SCALE is \"" + std::string(*scale) + "\", not integer or fit");
    }
  }
  return settings;
}

}  // namespace pc
