// The on-screen display's state (what stands on it, when a message runs out, when a
// window must draw it again) and its drawing into a frame: exact pixels of a line of
// text on its box, the wrapping of long lines, and nothing outside the picture.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "hosts/window/OnScreenDisplay.hpp"
#include "hosts/window/OnScreenDrawing.hpp"
#include "machine/Font.hpp"

namespace {

using namespace std::chrono_literals;
using pc::OnScreenDisplay;
using pc::OsdLine;
using pc::OsdStatus;
using pc::OsdTone;

// The zero point of the display's clock. The display is handed its times instead of reading a
// clock, so the tests move time by adding to this value and never sleep.
const OnScreenDisplay::TimePoint start{};

// The recording status is set first but expected second: the order comes from the OsdStatus value,
// not from the order of the calls. Setting an empty text takes that status away and leaves the
// other standing.
TEST(OnScreenDisplayTest, StatusLinesStandInTheirOrderUntilTakenAway) {
  OnScreenDisplay osd;
  osd.setStatus(OsdStatus::recording, "recording ball-1.gif (Ctrl+Shift+F5 stops it)");
  osd.setStatus(OsdStatus::paused, "paused (Pause or Ctrl+F2 goes on)");
  EXPECT_EQ(osd.statusLines(),
            (std::vector<OsdLine>{{"paused (Pause or Ctrl+F2 goes on)", OsdTone::info},
                                  {"recording ball-1.gif (Ctrl+Shift+F5 stops it)", OsdTone::info}}));
  osd.setStatus(OsdStatus::paused, "");
  EXPECT_EQ(osd.statusLines(),
            (std::vector<OsdLine>{{"recording ball-1.gif (Ctrl+Shift+F5 stops it)", OsdTone::info}}));
}

// The end of a message's time is exclusive: shown at 3999 ms, gone at exactly 4000 ms, and for an
// error 7999 and 8000 ms. A message that has run out reads as an empty text. The second message
// starts at the same instant as the first, so its longer life can only come from its tone.
TEST(OnScreenDisplayTest, AMessageLastsItsTimeAndAnErrorLonger) {
  OnScreenDisplay osd;
  osd.showMessage("screenshot saved as ball-1.png", OsdTone::info, start);
  EXPECT_EQ(osd.messageAt(start + 3999ms).text, "screenshot saved as ball-1.png");
  EXPECT_EQ(osd.messageAt(start + 4000ms).text, "");
  osd.showMessage("no screenshot: No space left on device", OsdTone::error, start);
  EXPECT_EQ(osd.messageAt(start + 7999ms), (OsdLine{"no screenshot: No space left on device", OsdTone::error}));
  EXPECT_EQ(osd.messageAt(start + 8000ms).text, "");
}

// A later message replaces the lasting one for good: once the screenshot's four seconds are over
// the text is empty, and the lasting message does not come back.
TEST(OnScreenDisplayTest, ALastingMessageStaysUntilAnotherTakesItsPlace) {
  OnScreenDisplay osd;
  osd.showLastingMessage("joysnap ended with status 0: any key closes the window");
  EXPECT_EQ(osd.messageAt(start + 24h).text, "joysnap ended with status 0: any key closes the window");
  osd.showMessage("screenshot saved as joysnap-1.png", OsdTone::info, start);
  EXPECT_EQ(osd.messageAt(start + 4s).text, "");
}

// Setting the help only stores its lines; helpLines stays empty until showHelp turns them on, and
// is empty again once it is turned off.
TEST(OnScreenDisplayTest, TheHelpShowsOnlyWhileAskedFor) {
  OnScreenDisplay osd;
  osd.setHelp({"Ctrl+F4        quit"});
  EXPECT_TRUE(osd.helpLines().empty());
  osd.showHelp(true);
  EXPECT_EQ(osd.helpLines(), std::vector<std::string>{"Ctrl+F4        quit"});
  osd.showHelp(false);
  EXPECT_TRUE(osd.helpLines().empty());
}

// The state is a number to compare, not to interpret: a window keeps the one it drew and draws
// again when it differs. It depends on the time as well as on the calls, since a message that runs
// out changes the picture without any call. Calls that leave the display as it was must keep the
// number, or the window would redraw for nothing.
TEST(OnScreenDisplayTest, ItsStateChangesWithWhatItShowsAndOnlyThen) {
  OnScreenDisplay osd;
  uint64_t drawn = osd.stateAt(start);
  osd.setStatus(OsdStatus::paused, "");  // no change
  osd.showHelp(false);
  EXPECT_EQ(osd.stateAt(start), drawn);
  osd.setStatus(OsdStatus::paused, "paused");
  EXPECT_NE(osd.stateAt(start), drawn);
  drawn = osd.stateAt(start);
  osd.setStatus(OsdStatus::paused, "paused");
  EXPECT_EQ(osd.stateAt(start), drawn);
  osd.showMessage("run saved as ball-1.script", OsdTone::info, start);
  EXPECT_NE(osd.stateAt(start), drawn);
  // Taken while the message stands, so that 3 s, still within its four seconds, must give the same
  // number and 4 s, its exclusive end, another.
  drawn = osd.stateAt(start + 1s);
  EXPECT_EQ(osd.stateAt(start + 3s), drawn);
  EXPECT_NE(osd.stateAt(start + 4s), drawn);  // the message ran out
  drawn = osd.stateAt(start + 4s);
  osd.showHelp(true);
  EXPECT_NE(osd.stateAt(start + 4s), drawn);
}

// A line may fill its columns exactly, and the space where it breaks is dropped: at 7 columns "abc
// def" takes all 7 and "ghi" starts the next line without a leading space. An empty text still
// gives one empty line, not none.
TEST(OnScreenDisplayTest, LongLinesAreWrappedAtSpaces) {
  struct Case {
    std::string text;
    int columns;
    std::vector<std::string> lines;
  } cases[] = {
      {"", 10, {""}},
      {"short", 10, {"short"}},
      {"exactly 10", 10, {"exactly 10"}},
      {"abc def ghi", 7, {"abc def", "ghi"}},
      {"abc def ghi", 3, {"abc", "def", "ghi"}},
      {"abcdefghij klm", 4, {"abcd", "efgh", "ij", "klm"}},  // a word longer than a line is cut
      {"ab", 0, {"a", "b"}},                                 // at least one column
  };
  for (const Case& c : cases) EXPECT_EQ(pc::wrapToColumns(c.text, c.columns), c.lines) << c.text << " in " << c.columns;
}

// The heights sit on both sides of the steps at 600 and 900. They fit the height divided by 300 in
// whole numbers, but at least 1: 899 gives 2, 1440 gives 4, and 240 gives 1 instead of 0.
TEST(OnScreenDisplayTest, TheFontScaleGrowsWithThePicture) {
  struct Case {
    int height;
    int scale;
  } cases[] = {{1, 1}, {240, 1}, {599, 1}, {600, 2}, {720, 2}, {899, 2}, {900, 3}, {1440, 4}};
  for (const Case& c : cases) EXPECT_EQ(pc::osdScale(c.height), c.scale) << c.height;
}

// A frame of 340x250 with the picture at (10, 5), 320x240: the font at 1.
struct Frame {
  static constexpr int width = 340;
  static constexpr int height = 250;
  static constexpr pc::PictureRect picture{10, 5, 320, 240};
  // Neither black nor white, so that the darkened box, the text and a stray write outside the
  // picture each differ from it.
  static constexpr uint32_t grey = 0x808080;
  std::vector<uint32_t> pixels = std::vector<uint32_t>(size_t(width) * height, grey);

  void draw(const OnScreenDisplay& osd) {
    // The last argument is the length of a row in bytes, not pixels: 340 * 4 = 1360. Drawing
    // happens at the start time, so a message shown at start is still standing.
    pc::drawOnScreenDisplay(osd, start, picture, pixels.data(), width * int(sizeof(uint32_t)));
  }
  uint32_t at(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

// Compares the whole frame, so a box or glyph that is one pixel off fails, as does a stray pixel
// elsewhere.
TEST(OnScreenDisplayTest, AStatusLineIsItsGlyphsInWhiteOnADarkenedBoxAtTheTopLeft) {
  Frame frame;
  OnScreenDisplay osd;
  osd.setStatus(OsdStatus::paused, "Hi");
  frame.draw(osd);
  // The text at (10 + 4 + 2, 5 + 4 + 2); its box 2 pixels wider on every side.
  const int textX = 16;
  const int textY = 11;
  for (int y = 0; y < Frame::height; ++y) {
    for (int x = 0; x < Frame::width; ++x) {
      uint32_t expected = Frame::grey;
      // The box covers x 14 to 33 and y 9 to 20, 20 by 12 pixels around the 16 by 8 of the two
      // characters. Darkening leaves a quarter of each channel: 0x80 becomes 0x20.
      if (x >= textX - 2 && x < textX + 16 + 2 && y >= textY - 2 && y < textY + 8 + 2) expected = 0x202020;
      if (x >= textX && x < textX + 16 && y >= textY && y < textY + 8) {
        // Characters are 8 pixels wide: x 16 to 23 falls in 'H', 24 to 31 in 'i'.
        const pc::Glyph& shape = pc::glyph(uint8_t("Hi"[(x - textX) / 8]));
        // A glyph has one byte per row with the leftmost pixel in the highest bit, so column 0
        // tests 0x80 and column 7 tests 0x01.
        if (shape[y - textY] & (0x80 >> ((x - textX) % 8))) expected = pc::osdTextColour;
      }
      ASSERT_EQ(frame.at(x, y), expected) << "(" << x << ", " << y << ")";
    }
  }
}

TEST(OnScreenDisplayTest, NothingIsDrawnOutsideThePicture) {
  Frame frame;
  OnScreenDisplay osd;
  // 200 characters of 8 pixels are 1600 pixels, five times the picture's width, so the status, the
  // message and each help line all have to be wrapped.
  std::string longLine(200, 'W');
  osd.setStatus(OsdStatus::paused, longLine);
  osd.showMessage(longLine, OsdTone::error, start);
  std::vector<std::string> help(40, longLine);  // taller than the picture
  osd.setHelp(help);
  osd.showHelp(true);
  frame.draw(osd);
  bool drewInside = false;
  for (int y = 0; y < Frame::height; ++y) {
    for (int x = 0; x < Frame::width; ++x) {
      // The picture's right and bottom edges are exclusive: 10 + 320 = 330 and 5 + 240 = 245.
      bool inside = x >= 10 && x < 330 && y >= 5 && y < 245;
      if (!inside) {
        ASSERT_EQ(frame.at(x, y), Frame::grey) << "(" << x << ", " << y << ")";
      }
      drewInside = drewInside || (inside && frame.at(x, y) != Frame::grey);
    }
  }
  // Without this the test would also pass if nothing were drawn at all.
  EXPECT_TRUE(drewInside);
}

TEST(OnScreenDisplayTest, AnErrorMessageIsInTheErrorColourOnTheBottomLine) {
  Frame frame;
  OnScreenDisplay osd;
  osd.showMessage("E", OsdTone::error, start);
  frame.draw(osd);
  // Its line's text ends 4 + 2 pixels above the picture's bottom (5 + 240).
  const int textY = 245 - 6 - 8;
  // The text's rows are 231 to 238. With 2 pixels of box below them and 4 of margin, they reach
  // the picture's bottom at 245.
  const pc::Glyph& shape = pc::glyph('E');
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      bool set = (shape[y] & (0x80 >> x)) != 0;
      // The text starts at x 16, as a status line's does: the picture's 10, a margin of 4 and the
      // box's 2. Only the character's own 8 by 8 pixels are checked here, not the edges of its
      // box.
      EXPECT_EQ(frame.at(16 + x, textY + y), set ? pc::osdErrorColour : 0x202020u) << x << ", " << y;
    }
  }
}

}  // namespace
