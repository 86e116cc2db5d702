// The speeds of a live run: their names, as PCSIM_SPEED and the page's ?speed= give
// them, and the steps of Ctrl+F7 and Ctrl+F8.

#include <gtest/gtest.h>

#include "hosts/runs/Speed.hpp"

namespace {

using pc::Speed;

TEST(SpeedTest, EveryNameReadsBackAsItsSpeedAndNoOtherNameIsOne) {
  const char* names[] = {"max", "full", "1/4", "1/16", "1/64", "60/s", "10/s", "1/s"};
  for (const char* name : names) {
    auto speed = pc::speedNamed(name);
    ASSERT_TRUE(speed.has_value()) << name;
    EXPECT_EQ(pc::speedName(*speed), name);
  }
  // Names match exactly: capitals, a trailing blank or a missing "/s" are refused. "paused" is
  // refused too, because it is a way to start and not a speed.
  for (const char* name : {"", "paused", "1/2", "FULL", "60", "1/s ", "0/s"}) {
    EXPECT_FALSE(pc::speedNamed(name).has_value()) << name;
  }
}

TEST(SpeedTest, ARunStartsAtASpeedOrPausedAtFullSpeed) {
  auto paused = pc::startSpeedNamed("paused");
  ASSERT_TRUE(paused.has_value());
  EXPECT_TRUE(paused->paused);
  // Being paused is a flag beside the speed, so a paused start still carries a speed, the full
  // one.
  EXPECT_EQ(paused->speed, Speed::full());
  auto slowed = pc::startSpeedNamed("1/16");
  ASSERT_TRUE(slowed.has_value());
  EXPECT_FALSE(slowed->paused);
  EXPECT_EQ(pc::speedName(slowed->speed), "1/16");
  EXPECT_FALSE(pc::startSpeedNamed("slow").has_value());
}

TEST(SpeedTest, SlowerAndFasterStepThroughTheSpeedsAndStopAtTheEnds) {
  struct Case {
    const char* from;
    const char* slower;
    const char* faster;         // not replaying
    const char* fasterReplays;  // replaying
  };
  // From fast to slow the order is max, full, 1/4, 1/16, 1/64, 60/s, 10/s, 1/s. Only the step from
  // full up to max depends on replaying; at either end a further step changes nothing.
  const Case cases[] = {
      {"full", "1/4", "full", "max"},   {"1/4", "1/16", "full", "full"},  {"1/64", "60/s", "1/16", "1/16"},
      {"60/s", "10/s", "1/64", "1/64"}, {"1/s", "1/s", "10/s", "10/s"},   {"max", "full", "max", "max"},
  };
  for (const Case& c : cases) {
    // Each "from" is among the names that the first test reads back, so the optional holds a
    // value.
    Speed from = *pc::speedNamed(c.from);
    EXPECT_EQ(pc::speedName(pc::slowerThan(from)), c.slower) << c.from;
    EXPECT_EQ(pc::speedName(pc::fasterThan(from, false)), c.faster) << c.from;
    EXPECT_EQ(pc::speedName(pc::fasterThan(from, true)), c.fasterReplays) << c.from;
  }
}

}  // namespace
