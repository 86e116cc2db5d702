#pragma once
// What the window draws over the picture for the user, in the window and in full screen
// alike (where the title cannot be seen): the run's standing states (status lines, top
// left: replaying, paused, recording and its stop key), the last thing the run told
// (a message, bottom left, for a few seconds: "screenshot saved as ...", an error, or
// for good: that the demo has ended), and
// the hotkeys while Ctrl+F1 shows them (a panel in the middle).
//
// It lives only in the window: it is drawn into the window's frame after the picture is
// scaled there (drawOnScreenDisplay), so it never reaches the machine's memory, a
// screenshot or a recording, which all read the machine.
//
// A new standing state is a new OsdStatus (its place in the enum is its line's place
// on the screen) and a setStatus call where the state changes.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pc {

// The status lines, in the order they stand on the screen, top first.
enum class OsdStatus { replay, speed, paused, steps, recording };
inline constexpr size_t osdStatusCount = size_t(OsdStatus::recording) + 1;  // the last one's + 1

enum class OsdTone { info, error };

struct OsdLine {
  std::string text;
  OsdTone tone = OsdTone::info;
  friend bool operator==(const OsdLine&, const OsdLine&) = default;
};

class OnScreenDisplay {
 public:
  using Clock = std::chrono::steady_clock;
  using TimePoint = Clock::time_point;

  // How long a message stays; an error stays longer, to be read.
  static constexpr std::chrono::milliseconds messageTime{4000};
  static constexpr std::chrono::milliseconds errorTime{8000};

  // Sets a status line; an empty text takes it away.
  void setStatus(OsdStatus status, std::string text);
  // Shows a message from now on, in place of the one before.
  void showMessage(std::string text, OsdTone tone, TimePoint now);
  // Shows a message that stays until another takes its place.
  void showLastingMessage(std::string text);
  // The hotkeys' lines that the help panel shows, and whether it shows them.
  void setHelp(std::vector<std::string> lines);
  void showHelp(bool shown);
  bool helpShown() const { return helpShown_; }

  // The status lines standing now, in their order.
  std::vector<OsdLine> statusLines() const;
  // The message while it lasts (empty text when there is none at now).
  OsdLine messageAt(TimePoint now) const;
  // The help panel's lines while it is shown, else none.
  std::vector<std::string> helpLines() const;
  // A number that differs whenever what is shown at now differs from what it was at
  // the moment another number was had: a window that has drawn one state draws again
  // when it changes (a message running out included).
  uint64_t stateAt(TimePoint now) const { return changes_ * 2 + (messageAt(now).text.empty() ? 0 : 1); }

 private:
  std::array<std::string, osdStatusCount> statuses_{};
  OsdLine message_;
  TimePoint messageEnds_{};
  std::vector<std::string> help_;
  bool helpShown_ = false;
  uint64_t changes_ = 0;
};

}  // namespace pc
