// The run log: the lines it writes for what a live host handed over, the coordinates
// and words it writes them with, the script read back, and the saved files.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "hosts/common/Decimal.hpp"
#include "hosts/recording/ScreenRecorder.hpp"
#include "hosts/runs/RunLog.hpp"
#include "hosts/runs/Script.hpp"
#include "hosts/runs/ScriptCommands.hpp"
#include "tests/support/ScriptRun.hpp"

namespace {

using pc::Keystroke;
using pc::RunLog;
using pc::Stick;
using pc::StickReading;

// Readings made here are of an attached stick, its buttons up unless asked for. An absent stick is
// the default StickReading{} instead.
StickReading at(double x, double y, bool button1 = false, bool button2 = false) {
  return StickReading{true, x, y, button1, button2};
}

// A file that cannot be opened gives an empty string, so it shows as a failed comparison and not
// as an exception.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream file(path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(RunLogTest, WritesTheInputAtItsTimesAndTheEnd) {
  RunLog log({"build/bin/joysketch"});
  log.stick(0, Stick::A, at(0.5, 0.5));
  log.key(1500, Keystroke{'a', 0x1E});
  // Because this writes nothing, the next wait is counted from the key at 1500 and not from here:
  // 3000 - 1500 gives the second 'wait 1500us'.
  log.stick(2000, Stick::A, at(0.5001, 0.5002));  // the same counts and positions: no line
  log.stick(3000, Stick::A, at(0.25, 0.75, true));
  // The position is unchanged, so only the buttons are written: the release of A1 and the press of
  // A2, 1 us after the press of A1.
  log.stick(3001, Stick::A, at(0.25, 0.75, false, true));
  // An ASCII code of 0 marks a key without a character, written by its name. The gap, 1003001 -
  // 3001, is exactly a million microseconds and so becomes 'wait 1s'.
  log.key(1'003'001, Keystroke{0, 0x48});
  // Keys with neither a name nor a plain character are written as ASCII and scan code in hex, here
  // 01:1e. The '#' below takes the same form, 23:04, though it is printable.
  log.key(1'003'002, Keystroke{1, 0x1E});
  log.key(1'003'003, Keystroke{'#', 0x04});
  // Taking the stick away also lets go of its held button: 'release A2' follows 'stick A none'.
  // Stick B comes at the same microsecond, so no wait stands between them.
  log.stick(1'003'004, Stick::A, StickReading{});
  log.stick(1'003'004, Stick::B, at(1, 0));
  // The demo ended by itself here (status 0, not ended by the user). After the 'wait 1s' that
  // reaches the end, one more microsecond is written, which puts the check past the last time the
  // run reached.
  RunLog::Ending ending{2'003'004, 0x7b8f52b1a4d90133u, 0, false, ""};
  EXPECT_EQ(log.script(ending, "joysketch-1.script"),
            "# A run of joysketch, saved as a script of its input.\n"
            "# Replay it headless: PCSIM_SCRIPT=joysketch-1.script build/bin/joysketch\n"
            "# Replay it live:     PCSIM_REPLAY=joysketch-1.script build/bin/joysketch\n"
            "# A line 'record NAME' below makes NAME.gif of the run.\n"
            "exact\n"
            "stick A 0.5 0.5\n"
            "wait 1500us\n"
            "key a\n"
            "wait 1500us\n"
            "stick A 0.25 0.75\n"
            "press A1\n"
            "wait 1us\n"
            "release A1\n"
            "press A2\n"
            "wait 1s\n"
            "key up\n"
            "wait 1us\n"
            "key 01:1e\n"
            "wait 1us\n"
            "key 23:04\n"
            "wait 1us\n"
            "stick A none\n"
            "release A2\n"
            "stick B 1 0\n"
            "wait 1s\n"
            "# The demo ended 2003004 us into the run with status 0; the state then:\n"
            "wait 1us\n"
            "verify 7b8f52b1a4d90133\n");
}

TEST(RunLogTest, ARunEndedByTheUserEndsTheReplayThereAndOneSavedMidwayGoesOn) {
  RunLog log({"./joymon", "1"});
  // This gives no timed line: 'novga' stands among the settings, straight after 'exact' and before
  // the first wait.
  log.noteNoVga();
  log.key(10, Keystroke{'x', 0x2D});
  // Ended by the user, the run gets no extra microsecond before its check. The reason goes into
  // the comment, and an 'end 0' line stops the replay at that point with the same status.
  std::string ended = log.script({20, 1, 0, true, "the window was closed"}, "run.script");
  EXPECT_NE(ended.find("# A run of joymon, with the arguments 1, saved"), std::string::npos) << ended;
  EXPECT_NE(ended.find("PCSIM_SCRIPT=run.script ./joymon 1\n"), std::string::npos) << ended;
  EXPECT_NE(ended.find("exact\nnovga\nwait 10us\nkey x\nwait 10us\n"
                       "# The demo ended 20 us into the run (the window was closed) with status 0; the state then:\n"
                       "verify 0000000000000001\nend 0\n"),
            std::string::npos)
      << ended;
  // The same log is written out a second time with another ending, so writing a script must leave
  // the log as it was. With no status there is no 'end' line, and the last wait is 15 - 10 = 5 us.
  std::string midway = log.script({15, 2, std::nullopt, false, ""}, "run.script");
  EXPECT_NE(midway.find("wait 5us\n# Saved while the run went on, 15 us into it; the state then "
                        "(a headless replay stops with status 124 after it):\nverify 0000000000000002\n"),
            std::string::npos)
      << midway;
}

TEST(RunLogTest, TheScriptReadsBackToTheSameInputAtTheSameTimes) {
  RunLog log({"ball"});
  log.stick(0, Stick::B, at(0.3, 0.6));
  log.key(7, Keystroke{' ', 0x39});
  log.stick(123'456, Stick::B, at(0.999, 0.0004, true));
  auto parsed = pc::parseScript(log.script({200'000, 5, 0, false, ""}, "ball-1.script"));
  // The message is evaluated only when the assertion fails, so std::get never asks for an error
  // that is not there.
  ASSERT_TRUE(std::holds_alternative<pc::Script>(parsed)) << std::get<pc::ScriptError>(parsed).message;
  const pc::Script& script = std::get<pc::Script>(parsed);
  EXPECT_TRUE(script.setup.exact);
  // The five are stick B, the key, the second stick move, its button press, and the check at the
  // end.
  ASSERT_EQ(script.commands.size(), 5u);
  std::vector<uint64_t> times;
  for (const auto& command : script.commands) times.push_back(command.timeUs);
  // Waits are not commands: they add up into the times of the commands after them. The move and
  // the press share 123456, and the check lies 1 us past the ending at 200000.
  EXPECT_EQ(times, (std::vector<uint64_t>{0, 7, 123'456, 123'456, 200'001}));
  auto moved = std::get<pc::StickCommand>(script.commands[2].action);
  // The script holds shortened coordinates, so the doubles may differ. What has to agree is what
  // the machine reports for them: the one-shot count and the BIOS position.
  EXPECT_EQ(pc::oneShotReads(moved.x), pc::oneShotReads(0.999));
  EXPECT_EQ(pc::biosPositionY(moved.y), pc::biosPositionY(0.0004));
  EXPECT_EQ(std::get<pc::VerifyCommand>(script.commands[4].action).stateHash, 5u);
}

// The page's Record GIF: its start and stop are lines of the run, which a headless
// replay records again.
TEST(RunLogTest, ARecordingStartedAndStoppedIsWrittenAndReadsBackAtItsTimes) {
  RunLog log({"ball"});
  log.key(10, Keystroke{'s', 0x1F});
  log.record(1010, "ball-1", 640, 480);
  // The gaps come out in whole milliseconds: 1010 - 10 is 1 ms, and 501010 - 1010 is 500 ms.
  log.stopRecording(501'010);
  std::string text = log.script({600'000, 5, 0, false, ""}, "ball-2.script");
  EXPECT_NE(text.find("key s\nwait 1ms\nrecord ball-1 640x480\nwait 500ms\nstop\n"), std::string::npos) << text;
  auto parsed = pc::parseScript(text);
  ASSERT_TRUE(std::holds_alternative<pc::Script>(parsed)) << std::get<pc::ScriptError>(parsed).message;
  const pc::Script& script = std::get<pc::Script>(parsed);
  ASSERT_EQ(script.commands.size(), 4u);
  auto record = std::get<pc::RecordCommand>(script.commands[1].action);
  EXPECT_EQ(script.commands[1].timeUs, 1010u);
  EXPECT_EQ(record.name, "ball-1");
  EXPECT_EQ(record.width, 640);
  EXPECT_EQ(record.height, 480);
  // The written line has a name and a size but no frame interval, so reading it back gives the
  // shortest one.
  EXPECT_EQ(record.frameIntervalUs, pc::ScreenRecorder::shortestFrameUs);
  EXPECT_TRUE(std::holds_alternative<pc::StopCommand>(script.commands[2].action));
  EXPECT_EQ(script.commands[2].timeUs, 501'010u);
}

// A program started under a name with a line break or other control bytes in it
// (exec -a) still gives a script that reads back: its comment names it as the shell
// would read it.
TEST(RunLogTest, AProgramNameWithALineBreakStaysInItsComment) {
  RunLog log({"/bin/my\nball", "1"});
  std::string text = log.script({10, 5, 0, false, ""}, "nl.script");
  // Taking the text up to its first line break shows that the name did not split the comment. A
  // raw break would have left the rest of the name on a line of its own, to be read as a command.
  EXPECT_EQ(text.substr(0, text.find('\n') + 1),
            "# A run of $'my\\x0aball', with the arguments 1, saved as a script of its input.\n");
  auto parsed = pc::parseScript(text);
  EXPECT_TRUE(std::holds_alternative<pc::Script>(parsed)) << std::get<pc::ScriptError>(parsed).message;
}

TEST(RunLogTest, StickCoordinatesAreTheShortestThatReportTheSame) {
  struct Case {
    double position;
    const char* x;
  };
  // 0.6251 and 0.6254 show where the digits stop: three are enough to report the same as the
  // first, but the second needs its fourth.
  for (Case c : {Case{0.0, "0"}, Case{1.0, "1"}, Case{0.5, "0.5"}, Case{0.25, "0.25"}, Case{0.1234567, "0.123"},
                 Case{0.0005, "0"}, Case{0.6251, "0.625"}, Case{0.6254, "0.6254"}}) {
    EXPECT_EQ(pc::stickCoordinate(c.position, pc::biosPositionX), c.x) << c.position;
  }
  // Steps of 7 sample the signed 16-bit axis from -32768 to 32766, and each position is tried with
  // the BIOS function of both axes.
  for (int step = 0; step <= 65535; step += 7) {
    double position = pc::positionOfAxis(step - 32768);
    for (auto bios : {pc::biosPositionX, pc::biosPositionY}) {
      double back = *pc::parseDecimal(pc::stickCoordinate(position, bios));
      ASSERT_EQ(pc::oneShotReads(back), pc::oneShotReads(position)) << position;
      ASSERT_EQ(bios(back), bios(position)) << position;
    }
  }
}

// The machine is handed the position as the script reads it back, so that the live run
// and its replay are handed the very same double.
TEST(RunLogTest, AStickIsHandedOverAsItsLineReadsBack) {
  pc::RunLog log({"demo"});
  pc::StickReading reading{true, 0.1234567, 0.987654321, true, false};
  pc::StickReading handed = log.stick(0, pc::Stick::A, reading);
  // Exact equality is meant: the line says 0.123, and the machine must get the double which that
  // text parses to, not the 0.1234567 that was read.
  EXPECT_EQ(handed.x, 0.123);
  EXPECT_EQ(handed.y, *pc::parseDecimal(pc::stickCoordinate(0.987654321, pc::biosPositionY)));
  EXPECT_TRUE(handed.attached && handed.button1 && !handed.button2);
  // A move that reports the same writes nothing and is handed over as it is.
  pc::StickReading nudged{true, 0.1234568, 0.987654321, true, false};
  EXPECT_EQ(log.stick(5, pc::Stick::A, nudged).x, 0.1234568);
  EXPECT_EQ(log.inputLines(), 2u);  // the stick and the press
}

TEST(RunLogTest, WordsOfTheReplayCommandAreQuotedForTheShell) {
  struct Case {
    const char* word;
    const char* quoted;
  };
  // Plain words stay bare, and an empty one becomes '' so that it remains an argument. Within
  // single quotes a quote has to close them, stand escaped and open them again. Control bytes need
  // the $'...' form, where backslashes and quotes are escaped too.
  for (Case c : {Case{"1", "1"}, Case{"build/bin/joymon", "build/bin/joymon"}, Case{"", "''"},
                 Case{"two words", "'two words'"}, Case{"it's", "'it'\\''s'"}, Case{"$HOME", "'$HOME'"},
                 Case{"a\nb", "$'a\\x0ab'"}, Case{"a\\'\x1b", "$'a\\\\\\'\\x1b'"}}) {
    EXPECT_EQ(pc::shellQuoted(c.word), c.quoted) << c.word;
  }
}

TEST(RunLogTest, DurationsInTheirLargestWholeUnit) {
  EXPECT_EQ(pc::scriptDuration(3'000'000), "3s");
  // One odd millisecond rules out seconds for the whole duration, as one odd microsecond below
  // rules out milliseconds. Units are not mixed.
  EXPECT_EQ(pc::scriptDuration(3'001'000), "3001ms");
  EXPECT_EQ(pc::scriptDuration(3'000'001), "3000001us");
  EXPECT_EQ(pc::scriptDuration(1), "1us");
}

TEST(RunLogTest, SavedFilesAreNumberedWithScreenshotsAndNeverOverwritten) {
  std::filesystem::path folder = pctest::freshFolder();
  // A number is taken if either kind of file has it: the screenshot holds 1 and the script 2, so
  // the first save gets 3.
  std::ofstream(folder / "ball-1.png") << "png";
  std::ofstream(folder / "ball-2.script") << "mine";
  RunLog log({"ball"});
  log.key(5, Keystroke{'a', 0x1E});
  std::string error;
  auto first = log.saveNumbered(folder, "ball", {10, 0, std::nullopt, false, ""}, error);
  ASSERT_TRUE(first) << error;
  EXPECT_EQ(first->filename(), "ball-3.script");
  // The command in the script names the file without its folder, and with the number it was
  // finally given.
  EXPECT_NE(readFile(*first).find("PCSIM_SCRIPT=ball-3.script ball\n"), std::string::npos);
  EXPECT_EQ(readFile(folder / "ball-2.script"), "mine");
  // The last argument keeps a name free that no file has yet. The save above took 3 and ball-4 is
  // reserved, so this one gets 5.
  auto reserved = log.saveNumbered(folder, "ball", {10, 0, std::nullopt, false, ""}, error, "ball-4");
  ASSERT_TRUE(reserved) << error;
  EXPECT_EQ(reserved->filename(), "ball-5.script");

  auto named = log.save(folder / "run.script", {10, 0, 0, false, ""}, error);
  ASSERT_TRUE(named) << error;
  EXPECT_NE(readFile(folder / "run.script").find("key a\n"), std::string::npos);
  // Saving does not create a missing folder: it fails, and the error names the path.
  EXPECT_FALSE(log.save(folder / "none" / "run.script", {10, 0, 0, false, ""}, error));
  EXPECT_NE(error.find("none"), std::string::npos) << error;
  std::filesystem::remove_all(folder);
}

}  // namespace
