/*
 * Keeps the speeds of a run as one ordered table and does everything by position in it. Names are
 * read by comparing them with what speedName prints for each step, and going slower or faster
 * means moving one place down or up the table.
 */
#include "hosts/runs/Speed.hpp"

#include <array>

namespace pc {

namespace {

// From the fastest to the slowest.
constexpr std::array<Speed, 8> steps{{{Speed::Kind::max, 1},
                                      {Speed::Kind::full, 1},
                                      {Speed::Kind::slowed, 4},
                                      {Speed::Kind::slowed, 16},
                                      {Speed::Kind::slowed, 64},
                                      {Speed::Kind::rate, 60},
                                      {Speed::Kind::rate, 10},
                                      {Speed::Kind::rate, 1}}};

// A speed that is not in the table counts as full, at index 1, so slowing down from it leads to
// 1/4.
size_t stepOf(Speed speed) {
  for (size_t step = 0; step < steps.size(); ++step) {
    if (steps[step] == speed) return step;
  }
  return 1;
}

}  // namespace

std::string speedName(Speed speed) {
  switch (speed.kind) {
    case Speed::Kind::max: return "max";
    case Speed::Kind::full: return "full";
    case Speed::Kind::slowed: return "1/" + std::to_string(speed.amount);
    case Speed::Kind::rate: return std::to_string(speed.amount) + "/s";
  }
  // Reached only if kind holds a value outside its enumerators.
  return "full";
}

std::optional<Speed> speedNamed(std::string_view name) {
  for (Speed speed : steps) {
    if (speedName(speed) == name) return speed;
  }
  return std::nullopt;
}

std::optional<StartSpeed> startSpeedNamed(std::string_view name) {
  if (name == "paused") return StartSpeed{Speed::full(), true};
  if (auto speed = speedNamed(name)) return StartSpeed{*speed, false};
  return std::nullopt;
}

Speed slowerThan(Speed speed) {
  size_t step = stepOf(speed);
  return step + 1 < steps.size() ? steps[step + 1] : speed;
}

Speed fasterThan(Speed speed, bool replaying) {
  size_t step = stepOf(speed);
  // Index 0 is max. Without a replay the limit is index 1, so full stays full; in a replay it goes
  // on to max.
  size_t fastest = replaying ? 0 : 1;
  return step > fastest ? steps[step - 1] : speed;
}

}  // namespace pc
