/*
 * Feeds short scripts to pc::parseScript and checks both of its outcomes: a Script with its setup,
 * timed commands and end time, or a ScriptError with a line and a message. Scripts meant to be
 * valid go through parsed(), which turns an error into a test failure; those meant to fail call
 * parseScript directly to look at the error. Times are in microseconds: a wait moves a running
 * clock on, the commands after it take the clock's value, and its last value is endUs. The quoting
 * of bad tokens is tested first alone, then inside the parser's messages.
 */
#include <gtest/gtest.h>

#include "hosts/runs/Script.hpp"

namespace {

// ADD_FAILURE marks the test as failed without leaving it, which an ASSERT could not do in a
// function that returns a value. The caller then goes on with an empty Script, so a test that
// indexes commands must first assert their number.
pc::Script parsed(const std::string& text) {
  auto result = pc::parseScript(text);
  if (auto* error = std::get_if<pc::ScriptError>(&result)) {
    ADD_FAILURE() << "line " << error->line << ": " << error->message;
    return {};
  }
  return std::get<pc::Script>(result);
}

TEST(ScriptTest, SetupCommandsTakeEffectWhereverTheyStand) {
  // The wait stands before the setup commands on purpose: they still change the setup instead of
  // becoming commands at one second, so the command list stays empty and endUs is the wait alone.
  pc::Script script = parsed(
      "# a comment\n"
      "wait 1s\n"
      "novga\n"
      "\n"
      "nearheap 100   # trailing comment\n"
      "farheap 2000\n"
      "attribute 30\n"
      "cursor 80 25\n"
      "portfired\n");
  EXPECT_TRUE(script.setup.noVga);
  EXPECT_EQ(script.setup.nearHeapBytes, 100u);
  EXPECT_EQ(script.setup.farHeapBytes, 2000u);
  EXPECT_EQ(script.setup.attribute, 30);
  EXPECT_EQ(script.setup.cursorColumn, 80);
  EXPECT_EQ(script.setup.cursorRow, 25);
  EXPECT_TRUE(script.setup.portFired);
  EXPECT_TRUE(script.commands.empty());
  EXPECT_EQ(script.endUs, 1'000'000u);
}

TEST(ScriptTest, WaitsSetTheTimesOfTheCommandsAfterThem) {
  // The clock reads 0 for the first key, 500 for f1, 10,500 for the stick and the press, and
  // 2,010,500 for the last three commands. The closing wait of 1.5ms has no command after it, so
  // only endUs shows its 1,500: 2,012,000.
  pc::Script script = parsed(
      "key a\n"
      "wait 500us\n"
      "key f1\n"
      "wait 10ms\n"
      "stick A 0.25 1\n"
      "press B2\n"
      "wait 2s\n"
      "stick B none\n"
      "release A1\n"
      "snap end-1.x\n"
      "wait 1.5ms\n");
  // This has to be an ASSERT, because the lines below index up to commands[6] and would read past
  // the end of a shorter vector.
  ASSERT_EQ(script.commands.size(), 7u);
  std::vector<uint64_t> times;
  for (const auto& command : script.commands) times.push_back(command.timeUs);
  EXPECT_EQ(times, (std::vector<uint64_t>{0, 500, 10500, 10500, 2010500, 2010500, 2010500}));
  EXPECT_EQ(script.endUs, 2012000u);

  // std::get throws when the variant holds another kind, so each of these lines also checks that
  // the command was read as the right type.
  auto key = std::get<pc::KeyCommand>(script.commands[1].action);
  // A function key gives no character: it has 0 there and is told by its scan code alone.
  EXPECT_EQ(key.character, 0);
  EXPECT_EQ(key.scanCode, 0x3B);
  auto stick = std::get<pc::StickCommand>(script.commands[2].action);
  EXPECT_EQ(stick.stick, pc::Stick::A);
  EXPECT_TRUE(stick.attached);
  EXPECT_DOUBLE_EQ(stick.x, 0.25);
  EXPECT_DOUBLE_EQ(stick.y, 1.0);
  auto press = std::get<pc::ButtonCommand>(script.commands[3].action);
  // Buttons are numbered from 0 through both sticks, so the second button of B is 3.
  EXPECT_EQ(press.button, 3);
  EXPECT_TRUE(press.held);
  EXPECT_FALSE(std::get<pc::StickCommand>(script.commands[4].action).attached);
  EXPECT_EQ(std::get<pc::SnapCommand>(script.commands[6].action).name, "end-1.x");
}

TEST(ScriptTest, BadLinesNameTheLineAndWhatIsWrong) {
  // Many rows stand just outside a limit: columns 0 and 81, rows 0 and 26, exit status 256, a
  // width of 3201, and hashes of 15 and 17 digits. Others depend on earlier lines, as a second
  // record or stop does, and expect the line of the command that broke the rule. The year is 365
  // days, 31,536,000 seconds, and binds both a single wait and the sum: one second more is a bad
  // duration, while one microsecond after a full year fails on its own line.
  struct Case {
    const char* text;
    int line;
    // Only the start of the message is given, so a row may leave out the explanation of the
    // allowed range that follows the quoted token.
    const char* message;
  } cases[] = {
      {"key a\nfly\n", 2, "unknown command 'fly'"},
      {"wait 10\n", 1, "bad duration '10'"},
      {"wait -5ms\n", 1, "bad duration '-5ms'"},
      {"wait 5min\n", 1, "bad duration '5min'"},
      {"nearheap lots\n", 1, "bad byte count 'lots'"},
      {"nearheap 70000\n", 1, "bad byte count '70000'"},
      {"farheap -1\n", 1, "bad byte count '-1'"},
      {"attribute 256\n", 1, "bad attribute '256'"},
      {"cursor 0 1\n", 1, "bad column '0' (a whole number from 1 to 80)"},
      {"cursor 81 1\n", 1, "bad column '81' (a whole number from 1 to 80)"},
      {"cursor 1 0\n", 1, "bad row '0' (a whole number from 1 to 25)"},
      {"cursor 1 26\n", 1, "bad row '26' (a whole number from 1 to 25)"},
      {"attribute 256\n", 1, "bad attribute '256' (a whole number from 0 to 255)"},
      {"snap exit\n", 1, "the snapshot name 'exit' is the host's own"},
      {"cursor 1\n", 1, "'cursor' takes 2 arguments, not 1"},
      {"key\n", 1, "'key' takes 1 argument, not 0"},
      {"key f13\n", 1, "unknown key 'f13'"},
      {"key ab\n", 1, "unknown key 'ab'"},
      {"stick C 0 0\n", 1, "bad joystick 'C'"},
      {"stick A 1.5 0\n", 1, "bad X '1.5'"},
      {"stick A 0 y\n", 1, "bad Y 'y'"},
      {"stick A\n", 1, "'stick' takes A or B and then X Y or none"},
      {"press A3\n", 1, "bad button 'A3'"},
      {"snap ../escape\n", 1, "bad snapshot name '../escape'"},
      {"snap .hidden\n", 1, "bad snapshot name '.hidden'"},
      {"snap a/b\n", 1, "bad snapshot name 'a/b'"},
      {"novga extra\n", 1, "'novga' takes 0 arguments, not 1"},
      {"record\n", 1, "'record' takes a name and then maybe a size"},
      {"record a 640x480 more\n", 1, "'record' takes a name and then maybe a size"},
      {"record a 640x480 250ms more\n", 1, "'record' takes a name and then maybe a size and the time between"},
      {"record a 10ms\n", 1, "bad time between frames '10ms' (from 20ms to 655s)"},
      {"record a 320x240 656s\n", 1, "bad time between frames '656s'"},
      {"record a 250\n", 1, "bad recording size '250'"},
      {"record ../a\n", 1, "bad recording name '../a'"},
      {"record .a\n", 1, "bad recording name '.a'"},
      {"record a 640\n", 1, "bad recording size '640'"},
      {"record a x480\n", 1, "bad recording size 'x480'"},
      {"record a 0x480\n", 1, "bad recording size '0x480'"},
      {"record a 640x480x2\n", 1, "bad recording size '640x480x2'"},
      {"record a 3201x200\n", 1, "bad recording size '3201x200' (WIDTHxHEIGHT from 1x1 to 3200x2400"},
      {"record a -640x480\n", 1, "bad recording size '-640x480'"},
      {"record a\nwait 1s\nrecord b\n", 3, "a recording is running already"},
      {"stop\n", 1, "'stop' with nothing recording"},
      {"record a\nstop\nstop\n", 3, "'stop' with nothing recording"},
      {"record a\nstop now\n", 2, "'stop' takes 0 arguments, not 1"},
      {"verify 7b8f52b1a4d9013\n", 1, "bad state hash '7b8f52b1a4d9013' (16 hex digits)"},
      {"verify 7b8f52b1a4d901330\n", 1, "bad state hash '7b8f52b1a4d901330' (16 hex digits)"},
      {"verify 7b8f52b1a4d9013g\n", 1, "bad state hash '7b8f52b1a4d9013g' (16 hex digits)"},
      {"verify -b8f52b1a4d90133\n", 1, "bad state hash '-b8f52b1a4d90133' (16 hex digits)"},
      {"verify\n", 1, "'verify' takes 1 argument, not 0"},
      {"key 1g:00\n", 1, "unknown key '1g:00'"},
      {"key 01:1\n", 1, "unknown key '01:1'"},
      {"key 01-1e\n", 1, "unknown key '01-1e'"},
      {"end 256\n", 1, "bad exit status '256' (a whole number from 0 to 255)"},
      {"end\n", 1, "'end' takes 1 argument, not 0"},
      {"exact 1\n", 1, "'exact' takes 0 arguments, not 1"},
      {"wait 31536000s\nkey a\nwait 1us\n", 3, "the script runs longer than a year of virtual time"},
      {"wait 31536001s\n", 1, "bad duration '31536001s'"},
  };
  for (const Case& c : cases) {
    auto result = pc::parseScript(c.text);
    auto* error = std::get_if<pc::ScriptError>(&result);
    // The pointer is used right below, so the test must stop here if a script parses after all;
    // the rows after it are then not tried.
    ASSERT_NE(error, nullptr) << c.text;
    EXPECT_EQ(error->line, c.line) << c.text;
    // With 0 as its last position, rfind can match only at the very start, which makes this a
    // "starts with" check.
    EXPECT_EQ(error->message.rfind(c.message, 0), 0u) << c.text << " gave: " << error->message;
  }
}

TEST(ScriptTest, SnapshotNamesThatOnlyStartLikeTheHostsAreTheScripts) {
  // The host's name "exit" is refused only as an exact match, case included; a longer name, one
  // with a suffix, or one with a capital is free.
  pc::Script script = parsed("snap exit2\nsnap exit.a\nsnap Exit\n");
  EXPECT_EQ(script.commands.size(), 3u);
}

// What an error message repeats of a bad token: at most 60 characters, then "...";
// control bytes, NUL and bytes that are no well-formed UTF-8 as \xNN.
TEST(ScriptTest, ErrorMessagesQuoteTokensShortAndHarmless) {
  struct Case {
    // A std::string rather than a C string, because a token may hold a NUL, which is why that row
    // gives its length of 3. In the C1 row the literal is split before "31m", since the hex escape
    // would otherwise swallow the digits 3 and 1.
    std::string token;
    std::string quoted;
  } cases[] = {
      {"fly", "'fly'"},
      {std::string(60, 'a'), "'" + std::string(60, 'a') + "'"},
      {std::string(61, 'a'), "'" + std::string(60, 'a') + "...'"},
      {std::string(10'000'000, 'b'), "'" + std::string(60, 'b') + "...'"},
      {"\x1b]0;owned\x07\x1b[31mred", "'\\x1B]0;owned\\x07\\x1B[31mred'"},
      {std::string("a\0b", 3), "'a\\x00b'"},
      {"del\x7f", "'del\\x7F'"},
      {"caf\xc3\xa9 \xe2\x98\xba", "'caf\xc3\xa9 \xe2\x98\xba'"},  // UTF-8 stays readable
      {"c1\xc2\x9b"
       "31m",
       "'c1\\xC2\\x9B31m'"},                                                          // a C1 control (CSI)
      {"bad\xff\xc3(\xe2\x82", "'bad\\xFF\\xC3(\\xE2\\x82'"},                         // not UTF-8
      {"over\xc0\xaf\xed\xa0\x80", "'over\\xC0\\xAF\\xED\\xA0\\x80'"},                // overlong, surrogate
      {std::string(59, 'c') + "\x01\x02", "'" + std::string(59, 'c') + "\\x01...'"},  // an escape is one
  };
  for (const Case& c : cases) {
    // The token is cut to 80 bytes for the failure output, as one row is ten million bytes long.
    EXPECT_EQ(pc::quotedForMessage(c.token), c.quoted) << c.token.substr(0, 80);
  }
}

TEST(ScriptTest, EveryRepeatedTokenIsQuotedSafely) {
  // The limit counts characters of the token, not of its quoted form: the escape byte is one,
  // "[2J" is three, and 56 of the hundred z's fill up the 60.
  std::string bad = "\x1b[2J" + std::string(100, 'z');
  std::string quoted = pc::quotedForMessage(bad);
  ASSERT_EQ(quoted, "'\\x1B[2J" + std::string(56, 'z') + "...'");
  // The bad token holds no blank, so it stays one argument and can stand in each place where the
  // reader repeats what it read: as the command itself, a duration, a byte count, a joystick, an
  // X, a button, a key and a snapshot name. A new message that pastes in a raw token belongs in
  // this list.
  for (const std::string& line : {bad, "wait " + bad, "nearheap " + bad, "stick " + bad + " 0 0",
                                  "stick A " + bad + " 0", "press " + bad, "key " + bad, "snap " + bad, bad + " 1 2"}) {
    auto result = pc::parseScript(line + "\n");
    auto* error = std::get_if<pc::ScriptError>(&result);
    ASSERT_NE(error, nullptr) << line;
    EXPECT_NE(error->message.find(quoted), std::string::npos) << error->message;
    EXPECT_EQ(error->message.find('\x1b'), std::string::npos) << error->message;
    EXPECT_LT(error->message.size(), 200u) << error->message;
  }
}

TEST(ScriptTest, ALineOverTheLimitIsAnErrorOnThatLine) {
  // The "# " takes two bytes, so the line is exactly at the limit without its newline and must
  // pass; the added "y" puts it one byte over. A comment counts towards the limit like other text.
  std::string atLimit = "# " + std::string(pc::maxScriptLineBytes - 2, 'x');
  EXPECT_TRUE(std::holds_alternative<pc::Script>(pc::parseScript("key a\n" + atLimit + "\n")));
  auto result = pc::parseScript("key a\n" + atLimit + "\n" + atLimit + "y\nkey b\n");
  auto* error = std::get_if<pc::ScriptError>(&result);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->line, 3);
  // The message spells the limit out, so this text has to change together with maxScriptLineBytes.
  EXPECT_EQ(error->message, "the line is longer than 64 KiB");
}

TEST(ScriptTest, RecordAndStopAreTimedCommands) {
  // The second record is allowed only because the stop ended the first; without it the parser
  // would report a recording running already.
  pc::Script script = parsed("record a\nwait 1ms\nstop\nrecord b.c 640x480\n");
  ASSERT_EQ(script.commands.size(), 3u);
  auto first = std::get<pc::RecordCommand>(script.commands[0].action);
  EXPECT_EQ(first.name, "a");
  // With neither size nor time given, a recording is 320x200 with a frame every 20 ms.
  EXPECT_EQ(first.width, 320);
  EXPECT_EQ(first.height, 200);
  EXPECT_TRUE(std::holds_alternative<pc::StopCommand>(script.commands[1].action));
  EXPECT_EQ(script.commands[1].timeUs, 1000u);
  auto second = std::get<pc::RecordCommand>(script.commands[2].action);
  EXPECT_EQ(second.name, "b.c");
  EXPECT_EQ(second.width, 640);
  EXPECT_EQ(second.height, 480);
  EXPECT_EQ(first.frameIntervalUs, 20'000u);
  EXPECT_EQ(second.frameIntervalUs, 20'000u);
}

TEST(ScriptTest, RecordTakesTheTimeBetweenFramesAfterTheSizeOrAlone) {
  // The size may be left out before the time: "1s" is taken as the time between frames, and the
  // size keeps its default of 320x200. A number without a unit, such as "250", is read as a size
  // and refused.
  pc::Script script = parsed("record a 320x240 250ms\nstop\nrecord b 1s\n");
  ASSERT_EQ(script.commands.size(), 3u);
  auto first = std::get<pc::RecordCommand>(script.commands[0].action);
  EXPECT_EQ(first.width, 320);
  EXPECT_EQ(first.height, 240);
  EXPECT_EQ(first.frameIntervalUs, 250'000u);
  auto second = std::get<pc::RecordCommand>(script.commands[2].action);
  EXPECT_EQ(second.width, 320);
  EXPECT_EQ(second.height, 200);
  EXPECT_EQ(second.frameIntervalUs, 1'000'000u);
}

TEST(ScriptTest, SavedRunsCommandsReadBack) {
  // Key codes and the hash are hexadecimal in either case, so "1E", "1c" and a hash of mixed case
  // all read alike. The codes are given as character, then scan code.
  pc::Script script = parsed("exact\nkey 01:1E\nkey 00:1c\nwait 2ms\nverify 7B8F52B1a4d90133\nend 130\n");
  EXPECT_TRUE(script.setup.exact);
  ASSERT_EQ(script.commands.size(), 4u);
  EXPECT_EQ(std::get<pc::KeyCommand>(script.commands[0].action), (pc::Keystroke{0x01, 0x1E}));
  EXPECT_EQ(std::get<pc::KeyCommand>(script.commands[1].action), (pc::Keystroke{0x00, 0x1C}));
  EXPECT_EQ(std::get<pc::VerifyCommand>(script.commands[2].action).stateHash, 0x7b8f52b1a4d90133u);
  EXPECT_EQ(script.commands[2].timeUs, 2000u);
  EXPECT_EQ(std::get<pc::EndCommand>(script.commands[3].action).exitStatus, 130);
  // Keys and checks share one list of commands, and isInput() tells them apart: true for the key,
  // false for the verify.
  EXPECT_TRUE(script.commands[0].isInput());
  EXPECT_FALSE(script.commands[2].isInput());
  EXPECT_FALSE(parsed("key a\n").setup.exact);
}

TEST(ScriptTest, CarriageReturnsAndBlankLinesAreHarmless) {
  // The carriage return must be dropped before the line is split, or "a\r" would be an unknown key
  // and "1ms\r" a bad duration. A line of only blanks and a tab counts as empty.
  pc::Script script = parsed("key a\r\n\r\n   \t\nwait 1ms\r\n");
  EXPECT_EQ(script.commands.size(), 1u);
  EXPECT_EQ(script.endUs, 1000u);
}

}  // namespace
