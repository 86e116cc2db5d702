// The inspector of the machine: what it finds (the pixel or cell under the pointer,
// the DAC's changed entries, the last change and the counts, the game port's one-shots,
// the heaps) and how it words it, on a fresh machine set up by the test.

#include <gtest/gtest.h>

#include "hosts/common/ScreenImage.hpp"
#include "hosts/inspector/InspectorPicture.hpp"
#include "hosts/inspector/InspectorText.hpp"
#include "palette/Palette.hpp"
#include "platform/FarPointer.hpp"
#include "tests/support/FreshMachine.hpp"
#include "video/Video.hpp"

namespace {

using namespace std::chrono_literals;
using pc::Change;

// A host that spends no real time: its clock is the field now, which moves when a sleep or a pause
// asks for it. Whatever takes the time from it gets the same times on every run, however fast the
// computer is.
class QuietHost : public pc::LiveHost {
 public:
  TimePoint now{std::chrono::seconds(1)};
  void attend(TimePoint, TimePoint, bool) override {}
  void restAtPoll(TimePoint) override {}
  bool restInWait(TimePoint, bool) override { return false; }
  TimePoint wakeInDelay(TimePoint, TimePoint deadline) override { return deadline; }
  // The later of the two times is kept, so the clock cannot run backwards: with now at 1 s, a
  // wakeAt of 900 ms leaves it at 1 s.
  bool sleepUntil(TimePoint wakeAt) override {
    now = std::max(now, wakeAt);
    return false;
  }
  bool sleepToDeadline(TimePoint deadline) override { return sleepUntil(deadline); }
  // Time must pass here too, or a caller that rests until some later time would go round for ever.
  void restWhilePaused() override { now += 10ms; }
  void tell(const std::string&) override {}
};

// Members are built in the order of their declaration, and calls_ is given host_ and lent_, so
// both must stay above it. inspector_ lives as long as the test, since it remembers between two
// looks what the DAC held.
class InspectorTest : public pctest::FreshMachineTest {
 protected:
  QuietHost host_;
  int32_t lent_ = 0;
  // The last argument is the clock. It reads host_.now afresh at each call, so a sleep in the host
  // is seen here without further wiring.
  pc::LiveCalls calls_{pc::machine(), host_, lent_, {"demo"}, [this] { return host_.now; }};
  pc::Inspector inspector_;
};

// The offset is y*320+x, with y first in the text though x comes first in the call. The last case
// is the last pixel of the picture, 320*200-1 = 63999.
TEST(InspectorTextTest, APixelsOffsetIsWrittenOutWithItsNumbers) {
  EXPECT_EQ(pc::offsetText(100, 50), "50*320+100 = 16100");
  EXPECT_EQ(pc::offsetText(0, 0), "0*320+0 = 0");
  EXPECT_EQ(pc::offsetText(319, 199), "199*320+319 = 63999");
}

// After the kind, a Change here holds the offset or DAC entry, the component, the value before and
// the value after. The component counts red, green, blue from 0, so 1 reads "green" and 2 "blue";
// a video change has no use for it. Offset 64000 is 320*200, the first one with no row and column,
// so its text leaves the sum out.
TEST(InspectorTextTest, AChangeNamesWhereItWasAndWhatItWasAndBecame) {
  struct Case {
    Change change;
    const char* text;
  };
  const Case cases[] = {
      {{Change::Kind::video, 16100, 0, 0, 2, {}}, "video 16100 (50*320+100 = 16100): 0 -> 2"},
      {{Change::Kind::video, 64000, 0, 5, 6, {}}, "video 64000: 5 -> 6"},  // past the picture
      {{Change::Kind::dac, 7, 1, 42, 63, {}}, "DAC 7 green: 42 -> 63"},
      {{Change::Kind::dac, 255, 2, 0, 1, {}}, "DAC 255 blue: 0 -> 1"},
  };
  for (const Case& c : cases) EXPECT_EQ(pc::changeText(c.change), c.text);
}

// The byte goes in through a far pointer at 16100 and is looked up as x 100, y 50, so the test
// fails if the two sides disagree on the layout of the screen.
TEST_F(InspectorTest, UnderThePointerItFindsThePixelItsOffsetAndItsColourInSixAndEightBits) {
  ASSERT_TRUE(pc::machine().vga.setMode(pc::graphicsMode, false));
  farPointer(videoSegment, 0)[16100] = 2;
  pc::Inspection seen = inspector_.look(pc::machine(), calls_, pc::PointerAt{100, 50});
  ASSERT_TRUE(seen.pixel.has_value());
  EXPECT_EQ(seen.pixel->offset, 16100);
  EXPECT_EQ(seen.pixel->value, 2);
  std::vector<std::string> lines = pc::inspectorLines(seen);
  const pc::DacEntry& green = pc::defaultPalette()[2];
  char colour[64];
  // The expected line is built from the default palette, not written out, so it follows a change
  // of that palette. The brackets hold the DAC's own six-bit components, the hex digits the same
  // ones widened to eight bits.
  std::snprintf(colour, sizeof colour, "  byte 2: DAC (%u,%u,%u) = #%02X%02X%02X", green.red, green.green, green.blue,
                pc::widenDacComponent(green.red), pc::widenDacComponent(green.green),
                pc::widenDacComponent(green.blue));
  EXPECT_NE(std::find(lines.begin(), lines.end(), "pointer x 100 y 50: 50*320+100 = 16100"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), colour), lines.end());
  // Each coordinate needs its own range check, as the offset alone would not do: (320, 0) gives
  // 320, which is the pixel (0, 1), and (-1, 5) gives 1599, the last pixel of row 4.
  for (pc::PointerAt outside : {pc::PointerAt{320, 0}, pc::PointerAt{0, 200}, pc::PointerAt{-1, 5}}) {
    EXPECT_FALSE(inspector_.look(pc::machine(), calls_, outside).pixel.has_value()) << outside.x << "," << outside.y;
  }
}

// No mode is set here, so the machine is still in text mode and the pointer counts in cells: x is
// the column and y the row.
TEST_F(InspectorTest, InTextModeItFindsTheCellsCharacterAndAttribute) {
  pc::machine().vga.textScreen.cell(10, 3) = {'A', 0x1F};
  pc::Inspection seen = inspector_.look(pc::machine(), calls_, pc::PointerAt{10, 3});
  EXPECT_FALSE(seen.pixel.has_value());
  ASSERT_TRUE(seen.cell.has_value());
  EXPECT_EQ(seen.cell->character, 'A');
  EXPECT_EQ(seen.cell->attribute, 0x1F);
  // 'A' is 41h. The comparison stops after 31 characters, just inside the next part of the line,
  // which tells the last change and is not this test's concern.
  EXPECT_EQ(pc::inspectorStatusLine(seen, 80).substr(0, 31), "row 3 col 10: 41h attr 1Fh | la");
}

// Marks come from comparing the DAC with what the previous look saw, while the write count and the
// last change come from calls_, which has to be told to count before the writes are made.
TEST_F(InspectorTest, TheDacEntriesChangedSinceItLastLookedAreMarked) {
  // This look's result is dropped; it is made to give the next one something to compare with.
  inspector_.look(pc::machine(), calls_, std::nullopt);
  calls_.countChanges(true);
  pc::machine().vga.dac.setWriteIndex(7);
  // One write index and three data writes fill red, green and blue of entry 7. Hence one entry is
  // marked but three writes are counted, and the last change is the blue component becoming 3.
  for (uint8_t component : {1, 2, 3}) pc::machine().vga.dac.writeData(component);
  pc::Inspection seen = inspector_.look(pc::machine(), calls_, std::nullopt);
  EXPECT_EQ(seen.dacChanged.count(), 1u);
  EXPECT_TRUE(seen.dacChanged[7]);
  EXPECT_EQ(seen.dacWrites, 3u);
  ASSERT_TRUE(seen.lastChange.has_value());
  EXPECT_EQ(pc::changeText(*seen.lastChange), "DAC 7 blue: " + std::to_string(pc::defaultPalette()[7].blue) + " -> 3");
  // Every look renews the basis for the next, so with no write in between nothing is marked.
  EXPECT_EQ(inspector_.look(pc::machine(), calls_, std::nullopt).dacChanged.count(), 0u) << "marked once";
}

// Stick A alone is attached, so its two axes have one-shots of finite length and stick B's two
// read as running for ever. The text words these as 500, 1 and "no stick".
TEST_F(InspectorTest, ItReadsTheGamePortsOneShotsAndTheHeapsWithoutChangingThem) {
  pc::machine().gamePort.attach(pc::Stick::A, 0.5, 0.0);
  pc::machine().gamePort.fire();
  // The reads all come after the firing, so the total and the count since firing are both 7.
  for (int read = 0; read < 7; ++read) pc::machine().gamePort.read();
  void* block = pc::machine().nearHeap.allocate(100, false);
  void* other = pc::machine().nearHeap.allocate(30, false);
  pc::Inspection seen = inspector_.look(pc::machine(), calls_, std::nullopt);
  EXPECT_EQ(seen.portReads, 7u);
  EXPECT_EQ(seen.readsSinceFiring, 7u);
  EXPECT_EQ(seen.oneShots, (std::array<uint64_t, 4>{pc::oneShotReads(0.5), pc::oneShotReads(0.0),
                                                     pc::GamePort::runsForever, pc::GamePort::runsForever}));
  // Blocks are listed in the order they were allocated, at the sizes asked for. They add up to 130
  // bytes, and the line below gives 40960 - 130 = 40830 free, with no overhead counted.
  EXPECT_EQ(seen.nearHeap.blocks, (std::vector<uint32_t>{100, 30}));
  EXPECT_EQ(seen.nearHeap.inUse, 130u);
  EXPECT_EQ(pc::machine().gamePort.reads(), 7u) << "looking is no read";
  std::vector<std::string> lines = pc::inspectorLines(seen);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "  A X 500 A Y 1 B X no stick B Y no stick"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "near heap: 2 in use, 40830 of 40960 bytes free"), lines.end());
  pc::machine().nearHeap.release(block);
  pc::machine().nearHeap.release(other);
}

// A part that does not fit is dropped whole, not cut: "last none" has 9 characters, so it stays at
// a width of 20 and is gone at 5. In the JSON, one-shots that were never fired are 0.
TEST_F(InspectorTest, TheStatusLineKeepsWhatFitsTheWidthAndThePagesDataIsOneObject) {
  pc::Inspection seen = inspector_.look(pc::machine(), calls_, std::nullopt);
  EXPECT_EQ(pc::inspectorStatusLine(seen, 20), "last none");
  EXPECT_EQ(pc::inspectorStatusLine(seen, 5), "");
  std::string json = pc::inspectionJson(seen);
  EXPECT_EQ(json.front(), '{');
  EXPECT_EQ(json.back(), '}');
  EXPECT_NE(json.find("\"speed\":\"full\""), std::string::npos);
  EXPECT_NE(json.find("\"oneShots\":[0,0,0,0]"), std::string::npos) << json.substr(0, 200);
}

// The site has to be that of the program's own call, not a line inside the module. The far
// pointer's write comes last on purpose of the check: the line left by setPaletteEntry before it
// must not be reported for it.
TEST_F(InspectorTest, TheLastChangeNamesTheLineOfTheProgramThatCalledTheModuleAndNoneForItsOwnWrites) {
  calls_.countChanges(true);
  struct Case {
    const char* what;
    // __LINE__ - 1 is the line just above the return, so in each lambda the call must stay
    // directly before it, with no line put between them.
    std::function<int()> change;  // makes a change, and gives the line it called from (0: none)
  };
  const Case cases[] = {
      {"putPixel",
       [] {
         putPixel(100, 50, 2);
         return __LINE__ - 1;
       }},
      {"setPaletteEntry",
       [] {
         setPaletteEntry(7, dacColor(1, 2, 3));
         return __LINE__ - 1;
       }},
      {"a far pointer's own write",
       [] {
         farPointer(videoSegment, 0)[5] = 9;
         return 0;
       }},
  };
  for (const Case& c : cases) {
    int line = c.change();
    pc::Inspection seen = inspector_.look(pc::machine(), calls_, std::nullopt);
    ASSERT_TRUE(seen.lastChange.has_value()) << c.what;
    const pc::ChangeSite& site = seen.lastChange->site;
    if (line == 0) {
      EXPECT_EQ(site.file, nullptr) << c.what;
      continue;
    }
    ASSERT_NE(site.file, nullptr) << c.what;
    // The path is compared as text, here and in the line made below, so moving this file means
    // changing both.
    EXPECT_STREQ(site.file, "tests/hosts/inspector/InspectorTest.cpp") << c.what;
    EXPECT_EQ(site.line, uint32_t(line)) << c.what;
    std::vector<std::string> lines = pc::inspectorLines(seen);
    std::string made = "  at tests/hosts/inspector/InspectorTest.cpp:" + std::to_string(line);
    EXPECT_NE(std::find(lines.begin(), lines.end(), made), lines.end()) << c.what;
  }
}

// The Inspection is filled in by hand, with no machine behind it, so the drawing is tested apart
// from the looking. Pixels are then picked out of the image at places worked out from
// InspectorLayout.
TEST(InspectorPictureTest, TheDacGridFramesWhatChangedAndThePointersEntryAndTheStripShowsEachOneShot) {
  using Layout = pc::InspectorLayout;
  pc::Inspection seen;
  seen.dac[5] = {63, 0, 0};
  seen.dacChanged[5] = true;
  // The last number, 17, is the pixel's value; it is what selects the DAC entry framed for the
  // pointer.
  seen.pixel = pc::Inspection::Pixel{1, 0, 1, 17};
  seen.readsSinceFiring = 250;
  seen.oneShots = {500, 1000, pc::GamePort::runsForever, 0};
  pc::ScreenImage image;
  pc::drawInspection(seen, image);
  ASSERT_EQ(image.width, Layout::width);
  ASSERT_EQ(image.height, Layout::height);
  auto at = [&](int x, int y) { return image.pixels[size_t(y) * size_t(image.width) + size_t(x)]; };
  // The grid has 16 entries a row: entry 17 is in column 1 of row 1, entry 5 in column 5 of row 0.
  auto cell = [&](int entry) { return std::pair{Layout::dacLeft + (entry % 16) * Layout::dacCell, (entry / 16) * Layout::dacCell}; };
  // Entry 5 in its colour inside a white frame; entry 17 (the pointer's) framed yellow;
  // entry 4 unframed.
  auto [x5, y5] = cell(5);
  EXPECT_EQ(at(x5 + 8, y5 + 8), pc::colourOf({63, 0, 0}));
  EXPECT_EQ(at(x5, y5 + 8), pc::inspectorChangedMark);
  auto [x17, y17] = cell(17);
  EXPECT_EQ(at(x17 + 8, y17), pc::inspectorPointerMark);
  auto [x4, y4] = cell(4);
  EXPECT_EQ(at(x4, y4 + 8), pc::inspectorBackground);
  // The strip spans the longest one-shot, 1000 reads: A X is high for its first half
  // and low after, A Y high all along, B X (no stick) high all along, B Y low from
  // the start; the reads so far are a tick a quarter along.
  int left = Layout::stripLabel;
  int length = Layout::width - Layout::stripLabel - 4;
  struct Row {
    int axis;
    int highUntil;  // the strip's x up to which the bit reads 1
  };
  for (Row row : {Row{0, length / 2}, Row{1, length}, Row{2, length}, Row{3, 0}}) {
    int top = Layout::stripTop + row.axis * Layout::stripRow;
    // The places sampled lie on both sides of the middle, where A X falls (500 of 1000 reads), and
    // at both ends of the strip.
    for (int x : {left + 1, left + length / 4 + 2, left + length / 2 - 1, left + length / 2 + 1, left + length - 1}) {
      // The column a quarter along, 250 of 1000 reads, holds the tick, which would cover the
      // trace.
      if (x == left + length / 4) continue;
      bool high = x - left < row.highUntil;
      // A high bit is drawn near the top of its row and a low one near the bottom. Both heights
      // are checked, so a trace drawn at both or at neither fails.
      EXPECT_EQ(at(x, top + 2) == pc::inspectorText, high) << "axis " << row.axis << " at " << x - left;
      EXPECT_EQ(at(x, top + Layout::stripRow - 3) == pc::inspectorText, !high) << "axis " << row.axis << " at " << x - left;
    }
    EXPECT_EQ(at(left + length / 4, top), pc::inspectorPointerMark) << "axis " << row.axis;
  }
}

}  // namespace
