#pragma once
// How fast a live run goes, for watching a technique work: at full speed; slowed, so
// that everything the demo does (its drawing and its delays) takes 4, 16 or 64 times
// as long; at a rate of changes of the screen a second (a write to video memory or
// the DAC that leaves a byte otherwise than it was), each shown on its own; and, for
// replays only, as fast as the machine allows (delays not waited). Ctrl+F7 goes one
// step slower, Ctrl+F8 one faster:
//
//   max (replays) < full < 1/4 < 1/16 < 1/64 < 60/s < 10/s < 1/s
//
// The demo's own time is the virtual clock's, which no speed moves: a run saved slowed
// or stepped replays exactly at full speed.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pc {

struct Speed {
  enum class Kind : uint8_t { max, full, slowed, rate };
  Kind kind = Kind::full;
  // slowed: how many times as long everything takes (4, 16, 64); rate: changes shown a
  // second (60, 10, 1).
  uint16_t amount = 1;

  static constexpr Speed full() { return {}; }
  friend bool operator==(const Speed&, const Speed&) = default;
  // Whether the changes of the screen are held and shown one at a time.
  bool holdsChanges() const { return kind == Kind::slowed || kind == Kind::rate; }
};

// The speed a name gives: full, 1/4, 1/16, 1/64, 60/s, 10/s, 1/s, max; nothing for
// any other (paused is no speed: the run starts paused, at full speed).
std::optional<Speed> speedNamed(std::string_view name);
// The name a speed goes by, as speedNamed reads it.
std::string speedName(Speed speed);

// How a run starts, as PCSIM_SPEED (and the page's ?speed=) name it: a speed, or
// paused (at full speed, before the demo's first change of the screen).
struct StartSpeed {
  Speed speed;
  bool paused = false;
};
std::optional<StartSpeed> startSpeedNamed(std::string_view name);
// The names startSpeedNamed reads, for messages: "full, 1/4, ..., paused or max".
inline constexpr const char* startSpeedNames = "full, 1/4, 1/16, 1/64, 60/s, 10/s, 1/s, paused or max";

// One step slower, or faster (max only where replays may); the speed itself at either
// end.
Speed slowerThan(Speed speed);
Speed fasterThan(Speed speed, bool replaying);

}  // namespace pc
