// The state hash: its value for a machine just switched on, which every part of the
// state changes, and its written form.

#include <gtest/gtest.h>

#include <functional>

#include "hosts/common/StateHash.hpp"

namespace {

// The expected text pins the hash together with the state after a reset. A change to either, even
// to the order in which the parts are hashed, gives another value here.
TEST(StateHashTest, AFreshMachineHashesToItsKnownValue) {
  pc::resetMachine();
  EXPECT_EQ(pc::stateHashText(pc::stateHash(pc::machine())), "d3ba4b3ff86b4610");
}

TEST(StateHashTest, EveryPartOfTheStateChangesIt) {
  struct Case {
    const char* part;
    std::function<void(pc::Machine&)> change;
  };
  // Each change must differ from the value after a reset, or the hash would rightly stay the same.
  // The first and last places of the window, the DAC and the text screen are used, so a hash that
  // stops short of an end is noticed.
  const Case cases[] = {
      {"mode", [](pc::Machine& m) { m.vga.mode = pc::graphicsMode; }},
      {"cursor column", [](pc::Machine& m) { m.vga.cursorColumn = 1; }},
      {"cursor row", [](pc::Machine& m) { m.vga.cursorRow = 1; }},
      {"cursor visible", [](pc::Machine& m) { m.vga.cursorVisible = false; }},
      {"first byte of the window", [](pc::Machine& m) { m.vga.videoWindow[0] = 1; }},
      {"last byte of the window", [](pc::Machine& m) { m.vga.videoWindow[65535] = 1; }},
      {"DAC red", [](pc::Machine& m) { m.vga.dac.entry(0).red = 1; }},
      {"DAC blue of 255", [](pc::Machine& m) { m.vga.dac.entry(255).blue = 63; }},
      {"text character", [](pc::Machine& m) { m.vga.textScreen.cell(79, 24).character = 'x'; }},
      {"text attribute", [](pc::Machine& m) { m.vga.textScreen.cell(0, 0).attribute = 0x1F; }},
  };
  pc::resetMachine();
  uint64_t fresh = pc::stateHash(pc::machine());
  for (const Case& c : cases) {
    // The machine is shared, so without this reset the changes would pile up and hide a part that
    // is not hashed.
    pc::resetMachine();
    c.change(pc::machine());
    EXPECT_NE(pc::stateHash(pc::machine()), fresh) << c.part;
  }
  // Undoes the last case and shows that equal states give equal hashes.
  pc::resetMachine();
  EXPECT_EQ(pc::stateHash(pc::machine()), fresh);
}

TEST(StateHashTest, TheTextIsSixteenLowercaseHexDigits) {
  EXPECT_EQ(pc::stateHashText(0), "0000000000000000");
  EXPECT_EQ(pc::stateHashText(0xABCDEF0123456789u), "abcdef0123456789");
  EXPECT_EQ(pc::stateHashText(0x1u), "0000000000000001");
}

}  // namespace
