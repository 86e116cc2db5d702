/*
 * Pushes keystrokes into the simulated keyboard buffer and checks what the reading calls make of
 * them. A keystroke carries a character and a scan code, but readers see a stream of codes: one
 * for a character key, two for an extended key. Keystrokes and reads therefore need not match in
 * number.
 */
#include <gtest/gtest.h>

#include "machine/KeyNames.hpp"
#include "machine/Machine.hpp"
#include "platform/Keyboard.hpp"
#include "tests/support/FreshMachine.hpp"

namespace {

class KeyboardTest : public pctest::FreshMachineTest {
 protected:
  void type(const char* name) {
    auto key = pc::keystrokeByName(name);
    // A failed assertion here leaves only this helper; the calling test goes on without the key.
    ASSERT_TRUE(key) << name;
    pc::machine().keyboard.push(key->character, key->scanCode);
  }
};

TEST_F(KeyboardTest, ACharacterKeyGivesOneCode) {
  type("a");
  EXPECT_TRUE(keyPending());
  EXPECT_EQ(readKey(), 'a');
  EXPECT_FALSE(keyPending());
}

TEST_F(KeyboardTest, AnExtendedKeyGivesZeroThenItsScanCode) {
  struct Case {
    const char* name;
    int scanCode;
  } cases[] = {{"up", 0x48},  {"down", 0x50}, {"left", 0x4B}, {"right", 0x4D}, {"home", 0x47},
               {"end", 0x4F}, {"pgup", 0x49}, {"pgdn", 0x51}, {"ins", 0x52},   {"del", 0x53},
               {"f1", 0x3B},  {"f10", 0x44},  {"f11", 0x85},  {"f12", 0x86}};
  for (const Case& c : cases) {
    type(c.name);
    EXPECT_EQ(readKey(), 0) << c.name;
    // After the 0 the scan code is still waiting, so a reader that stops here would take it for
    // the next key.
    EXPECT_TRUE(keyPending()) << c.name;
    EXPECT_EQ(readKey(), c.scanCode) << c.name;
    EXPECT_FALSE(keyPending()) << c.name;
  }
}

TEST_F(KeyboardTest, NamedKeysWithCharacterCodes) {
  struct Case {
    const char* name;
    int code;
  } cases[] = {{"space", ' '}, {"enter", '\r'}, {"esc", 27}, {"tab", '\t'}, {"backspace", 8}, {"Z", 'Z'}, {"?", '?'}};
  for (const Case& c : cases) {
    type(c.name);
    EXPECT_EQ(readKey(), c.code) << c.name;
  }
  EXPECT_FALSE(pc::keystrokeByName("f13"));
  EXPECT_FALSE(pc::keystrokeByName("ab"));
}

TEST_F(KeyboardTest, FlushDrainsBothCodesOfEveryKey) {
  type("f5");
  type("x");
  type("left");
  // Three keystrokes but five codes: two each for "f5" and "left", one for "x".
  flushKeys();
  EXPECT_FALSE(keyPending());
}

TEST_F(KeyboardTest, WaitKeyLeavesTheKeyPending) {
  type("q");
  waitKey();
  EXPECT_EQ(readKey(), 'q');
}

TEST_F(KeyboardTest, TheBufferHoldsFifteenKeystrokes) {
  for (int i = 0; i < 20; ++i) type("k");
  int codes = 0;
  while (keyPending()) {
    readKey();
    ++codes;
  }
  // Each "k" gives one code, so the codes read equal the keystrokes kept: 15 of the 20 pushed.
  EXPECT_EQ(codes, 15);
}

}  // namespace
