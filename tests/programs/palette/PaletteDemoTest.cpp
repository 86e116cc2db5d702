// The palette demo end to end, run from scripts: the texts on the graphics screen, the
// cycling of DAC entry 7 alone, the fixed colour sequence, the failure path without
// mode 13h, a console attribute other than 7, two-code keys, and text mode at the end.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "machine/Dac.hpp"
#include "machine/Font.hpp"
#include "machine/Machine.hpp"
#include "platform/Random.hpp"
#include "tests/support/ScriptRun.hpp"

namespace {

using pctest::runDemo;
using pctest::Snapshot;

struct Text {
  const char* text;
  int x;  // the first pixel of its first cell
  int y;
};

const Text hello = {"Hello Palette World!", 72, 64};
const Text pressToStart = {"Press a key and watch me change colors", 8, 96};
const Text pressToEnd = {"Press a key to end this demo", 40, 128};

// The video window as the BIOS leaves it after drawing the texts' glyphs in colour on a
// screen cleared to 0.
std::vector<uint8_t> screenWith(const std::vector<Text>& texts, uint8_t colour) {
  std::vector<uint8_t> vram(65536, 0);
  for (const Text& t : texts) {
    for (int i = 0; t.text[i] != '\0'; ++i) {
      const pc::Glyph& shape = pc::glyph(uint8_t(t.text[i]));
      for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 8; ++column) {
          if (shape[row] & (0x80 >> column)) vram[size_t(t.y + row) * 320 + t.x + 8 * i + column] = colour;
        }
      }
    }
  }
  return vram;
}

// Compares video memory and names the first pixel that differs.
void expectScreen(const Snapshot& actual, const std::vector<uint8_t>& expected) {
  ASSERT_EQ(actual.vram.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    if (actual.vram[i] != expected[i]) {
      ADD_FAILURE() << "first differing pixel (" << i % 320 << ", " << i / 320 << "): " << int(actual.vram[i])
                    << " instead of " << int(expected[i]);
      return;
    }
  }
}

struct Rgb {
  int red;
  int green;
  int blue;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

std::ostream& operator<<(std::ostream& out, const Rgb& c) {
  return out << "(" << c.red << ", " << c.green << ", " << c.blue << ")";
}

Rgb dacEntry(const Snapshot& s, int index) { return {s.dac[3 * index], s.dac[3 * index + 1], s.dac[3 * index + 2]}; }

Rgb defaultEntry(int index) {
  const pc::DacEntry& e = pc::defaultPalette()[index];
  return {e.red, e.green, e.blue};
}

// The first n colours the demo gives entry 7: three numbers of the never-seeded
// generator each, modulo 64, as red, green and blue.
std::vector<Rgb> colourSequence(int n) {
  pc::resetMachine();
  std::vector<Rgb> colours;
  for (int i = 0; i < n; ++i) {
    int red = randomNumber() % 64;
    int green = randomNumber() % 64;
    int blue = randomNumber() % 64;
    colours.push_back({red, green, blue});
  }
  return colours;
}

// Every DAC entry but 7 holds its default colour.
void expectOnlyEntry7Changed(const Snapshot& s) {
  for (int i = 0; i < 256; ++i) {
    if (i == 7) continue;
    EXPECT_EQ(dacEntry(s, i), defaultEntry(i)) << "entry " << i;
  }
}

TEST(PaletteDemo, greetsWithTwoTextsInLightGreyAndAddsTheThirdAfterTheFirstKey) {
  auto run = runDemo("palette", "wait 1ms\nsnap greet\nkey a\nwait 50ms\nsnap cycling\nkey b\n");
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;

  Snapshot greet = run.snapshot("greet");
  EXPECT_EQ(greet.number("mode"), 0x13);
  expectScreen(greet, screenWith({hello, pressToStart}, 7));
  EXPECT_EQ(dacEntry(greet, 7), (Rgb{42, 42, 42}));

  Snapshot cycling = run.snapshot("cycling");
  expectScreen(cycling, screenWith({hello, pressToStart, pressToEnd}, 7));
}

TEST(PaletteDemo, eachTextLiesInItsCellsAndBeginsInTheFirst) {
  // Checked without the font: the lit pixels of a text's row of cells lie in its cells,
  // and some lie in its first cell, whose top-left pixel is the text's first pixel.
  auto run = runDemo("palette", "wait 1ms\nkey a\nwait 50ms\nsnap cycling\nkey b\n");
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  Snapshot s = run.snapshot("cycling");
  for (const Text& t : {hello, pressToStart, pressToEnd}) {
    int width = 8 * int(std::string(t.text).size());
    int left = 320;
    for (const pctest::Point& p : s.litPixels()) {
      if (p.y < t.y || p.y >= t.y + 8) continue;
      EXPECT_GE(p.x, t.x) << t.text;
      EXPECT_LT(p.x, t.x + width) << t.text;
      left = std::min(left, p.x);
    }
    EXPECT_LT(left, t.x + 8) << t.text;
  }
}

TEST(PaletteDemo, keysTypedBeforeStartDoNotEndTheFirstWait) {
  for (const char* key : {"a", "space", "f1", "up"}) {
    auto run = runDemo("palette", std::string("key ") + key + "\nwait 1ms\nsnap greet\nkey a\nwait 1ms\nkey b\n");
    ASSERT_EQ(run.exitStatus, 0) << key << ": " << run.standardError;
    expectScreen(run.snapshot("greet"), screenWith({hello, pressToStart}, 7));
    EXPECT_EQ(dacEntry(run.snapshot("greet"), 7), (Rgb{42, 42, 42})) << key;
  }
}

TEST(PaletteDemo, cyclingChangesOnlyEntry7AndNeverVideoMemory) {
  auto run =
      runDemo("palette", "wait 1ms\nkey a\nwait 250ms\nsnap c1\nwait 100ms\nsnap c2\nwait 100ms\nsnap c3\nkey b\n");
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  std::vector<uint8_t> screen = screenWith({hello, pressToStart, pressToEnd}, 7);
  std::vector<Rgb> seen;
  for (const char* name : {"c1", "c2", "c3"}) {
    Snapshot s = run.snapshot(name);
    EXPECT_EQ(s.number("mode"), 0x13);
    expectScreen(s, screen);
    expectOnlyEntry7Changed(s);
    seen.push_back(dacEntry(s, 7));
  }
  EXPECT_NE(seen[0], seen[1]);
  EXPECT_NE(seen[1], seen[2]);
}

TEST(PaletteDemo, showsTheGeneratorsColoursOneEvery100Ms) {
  // The first key comes at 1 ms, so colour k is set at about 1 + 100 (k - 1) ms.
  const std::string script =
      "wait 1ms\nkey a\nwait 50ms\nsnap s1\nwait 100ms\nsnap s2\nwait 100ms\nsnap s3\nwait 100ms\nsnap s4\nkey b\n";
  std::vector<Rgb> expected = colourSequence(4);
  auto first = runDemo("palette", script);
  auto second = runDemo("palette", script);
  ASSERT_EQ(first.exitStatus, 0) << first.standardError;
  ASSERT_EQ(second.exitStatus, 0) << second.standardError;
  for (int k = 0; k < 4; ++k) {
    std::string name = "s" + std::to_string(k + 1);
    EXPECT_EQ(dacEntry(first.snapshot(name), 7), expected[k]) << name;
    EXPECT_EQ(first.snapshot(name).dac, second.snapshot(name).dac) << name;
    // Taken at the first poll after the k-th 100 ms wait.
    long long clockUs = first.snapshot(name).number("clockUs");
    EXPECT_GE(clockUs, 1000 + 100000LL * (k + 1)) << name;
    EXPECT_LT(clockUs, 1100 + 100000LL * (k + 1)) << name;
    EXPECT_EQ(second.snapshot(name).number("clockUs"), clockUs) << name;
  }
}

TEST(PaletteDemo, withoutMode13hWritesTheMessageAtTheCursorAndEndsWithStatus1) {
  struct Case {
    int column;
    int row;
  };
  for (Case c : {Case{1, 1}, Case{5, 10}}) {
    std::string script = "novga\ncursor " + std::to_string(c.column) + " " + std::to_string(c.row) + "\n";
    auto run = runDemo("palette", script);
    EXPECT_EQ(run.exitStatus, 1) << run.standardError;
    Snapshot exit = run.snapshot("exit");
    EXPECT_EQ(exit.number("mode"), 3);
    EXPECT_EQ(exit.number("exitStatus"), 1);
    std::string line1 = std::string(c.column - 1, ' ') + "Failed to initialize VGA video mode.";
    std::string line2 = "Aborting...";
    EXPECT_EQ(exit.textRow(c.row), line1 + std::string(80 - line1.size(), ' '));
    EXPECT_EQ(exit.textRow(c.row + 1), line2 + std::string(80 - line2.size(), ' '));
    EXPECT_EQ(exit.number("cursor"), 1);
    EXPECT_EQ(exit.number("cursorRow"), c.row + 2);
    // Nothing waited for a key or a delay.
    EXPECT_LT(exit.number("clockUs"), 1000);
  }
}

TEST(PaletteDemo, anotherTextAttributeDrawsTheTextsInItsIndexAndHidesTheCycling) {
  auto run = runDemo("palette", "attribute 12\nwait 1ms\nkey a\nwait 250ms\nsnap cycling\nkey b\n");
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  Snapshot s = run.snapshot("cycling");
  expectScreen(s, screenWith({hello, pressToStart, pressToEnd}, 12));
  EXPECT_TRUE(s.pixelsOfColour(7).empty());
  EXPECT_NE(dacEntry(s, 7), defaultEntry(7));
  expectOnlyEntry7Changed(s);
}

TEST(PaletteDemo, twoCodeKeysEndEachWaitAndAreDrainedWhole) {
  // Were the scan code of f1 left pending, the loop would end at once, long before the
  // second key.
  auto run = runDemo("palette", "wait 1ms\nkey f1\nwait 250ms\nsnap cycling\nkey up\n");
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  EXPECT_NE(dacEntry(run.snapshot("cycling"), 7), defaultEntry(7));
  Snapshot exit = run.snapshot("exit");
  EXPECT_EQ(exit.number("mode"), 3);
  EXPECT_EQ(exit.number("exitStatus"), 0);
  // The key at 251 ms is noticed at the next pass, within 100 ms.
  EXPECT_GE(exit.number("clockUs"), 251000);
  EXPECT_LE(exit.number("clockUs"), 352000);
}

TEST(PaletteDemo, endsInTextModeWithTheDefaultPaletteBack) {
  auto run = runDemo("palette", "wait 1ms\nkey a\nwait 250ms\nkey b\n");
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  Snapshot exit = run.snapshot("exit");
  EXPECT_EQ(exit.number("mode"), 3);
  EXPECT_EQ(dacEntry(exit, 7), (Rgb{42, 42, 42}));
  for (int i = 0; i < 256; ++i) EXPECT_EQ(dacEntry(exit, i), defaultEntry(i)) << "entry " << i;
  EXPECT_EQ(exit.textRow(1), std::string(80, ' '));
}

}  // namespace
