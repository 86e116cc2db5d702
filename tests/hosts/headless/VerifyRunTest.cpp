// The commands of saved runs, end to end: `verify` (a hash that holds, one that does
// not, one checked at the end), `end`, keys by their codes, and `exact`, which names
// the first input that met another call of the demo than in the run saved.

#include <gtest/gtest.h>

#include "tests/support/ScriptRun.hpp"

namespace {

using pctest::runDemo;

// figure's screen once drawn, and the text screen that it leaves at its end.
constexpr const char* figureDrawn = "7b8f52b1a4d90133";
constexpr const char* figureEnded = "d3ba4b3ff86b4610";

std::string scriptPath(const pctest::ScriptRun& run) { return (run.folder / "run.script").string(); }

TEST(VerifyRun, AHashThatHoldsLetsTheRunGoOn) {
  auto run = runDemo(
      "figure", std::string("wait 1ms\nverify ") + figureDrawn + "\nkey x\nwait 1us\nverify " + figureEnded + "\n");
  EXPECT_EQ(run.exitStatus, 0) << run.standardError;
  EXPECT_EQ(run.standardError, "");
  EXPECT_NE(run.snapshot("exit").json.find(std::string("\"state\": \"") + figureEnded + "\""), std::string::npos);
}

TEST(VerifyRun, AWrongHashEndsTheRunAtOnceWithItsOwnStatus) {
  // Only the first divergence is told: the verify after it is not checked.
  auto run =
      runDemo("figure", "wait 1ms\nsnap drawn\nverify 0123456789abcdef\nkey x\nwait 1s\nverify 0000000000000000\n");
  EXPECT_EQ(run.exitStatus, 4);
  EXPECT_EQ(run.standardError,
            scriptPath(run) + ":3: the run went another way (state " + figureDrawn + ", expected 0123456789abcdef)\n");
  auto exit = run.snapshot("exit");
  EXPECT_EQ(exit.number("exitStatus"), 4);
  EXPECT_EQ(exit.number("mode"), 0x13);  // stopped before the key
  EXPECT_EQ(exit.number("clockUs"), 1000);
  EXPECT_NE(run.snapshot("drawn").json.find(std::string("\"state\": \"") + figureDrawn + "\""), std::string::npos);
}

TEST(VerifyRun, AVerifyNotReachedIsCheckedAgainstTheEnd) {
  // The demo ends after a few polls, long before the verify's time; a verify at the
  // time of the last key would be met by the call that waits for it, before the demo
  // ends, which is why a saved run puts its last verify 1 us after its end.
  auto held = runDemo("probe", "key 01:1e\nkey 00:1c\nkey q\nwait 1s\nverify 71b7bd2c2c85e51a\n");
  EXPECT_EQ(held.exitStatus, 3) << held.standardError;
  EXPECT_EQ(held.snapshot("exit").textRow(2).substr(0, 11), "1 0 28 113 ");

  auto broken = runDemo("probe", "key q\nwait 1s\nverify 71b7bd2c2c85e51a\n");
  EXPECT_EQ(broken.exitStatus, 4);
  EXPECT_NE(broken.standardError.find(":3: the run went another way (state "), std::string::npos)
      << broken.standardError;
  EXPECT_EQ(broken.snapshot("exit").number("exitStatus"), 4);
}

// `picture` checks the last picture a demo left in mode 13h as it went back to text
// mode: figure's four lines, though its end in text mode looks like every demo's.
TEST(VerifyRun, APictureChecksTheLastPictureLeftInModeThirteenH) {
  auto wrong = runDemo("figure", "wait 1ms\nkey x\nwait 1s\npicture 0000000000000000\n");
  EXPECT_EQ(wrong.exitStatus, 4);
  const std::string prefix = scriptPath(wrong) + ":4: the run went another way (last picture ";
  ASSERT_EQ(wrong.standardError.substr(0, prefix.size()), prefix) << wrong.standardError;
  std::string picture = wrong.standardError.substr(prefix.size(), 16);
  EXPECT_EQ(wrong.standardError, prefix + picture + ", expected 0000000000000000)\n");

  auto held = runDemo("figure", "wait 1ms\nkey x\nwait 1s\npicture " + picture + "\nverify " + figureEnded + "\n");
  EXPECT_EQ(held.exitStatus, 0) << held.standardError;
  EXPECT_EQ(held.standardError, "");

  // A demo that never showed mode 13h has no last picture.
  auto none = runDemo("joysnap", "wait 1s\npicture " + picture + "\n");
  EXPECT_EQ(none.exitStatus, 4);
  EXPECT_EQ(none.standardError,
            scriptPath(none) + ":2: the run went another way (no picture left, expected " + picture + ")\n");
}

TEST(VerifyRun, EndStopsTheRunWithTheSavedStatus) {
  auto run = runDemo("figure", "wait 1ms\nend 130\nkey x\n");
  EXPECT_EQ(run.exitStatus, 130);
  EXPECT_EQ(run.standardError, "");
  auto exit = run.snapshot("exit");
  EXPECT_EQ(exit.number("exitStatus"), 130);
  EXPECT_EQ(exit.number("mode"), 0x13);
}

TEST(VerifyRun, AnExactScriptNamesTheFirstInputThatMetAnotherCall) {
  // probe reads 'd' at 1 ms, then sleeps 1 s in one delay: an input at 1.5 ms meets
  // the call after the delay, at 1.001 s.
  auto run = runDemo("probe", "exact\nwait 1ms\nkey d\nwait 500us\nkey x\nwait 2s\nkey q\n");
  EXPECT_EQ(run.exitStatus, 4);
  EXPECT_EQ(run.standardError, scriptPath(run) +
                                   ":5: the run went another way (this input reached the demo at a call at "
                                   "1001000us, not at 1500us as in the run saved)\n");

  // The same inputs at the calls where they arrive.
  auto held = runDemo("probe", "exact\nwait 1ms\nkey d\nwait 1s\nkey x\nkey q\n");
  EXPECT_EQ(held.exitStatus, 3) << held.standardError;
  EXPECT_EQ(held.snapshot("exit").textRow(2).substr(0, 11), "100 120 113");
}

}  // namespace
