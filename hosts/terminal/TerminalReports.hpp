#pragma once
// What a terminal sends besides keys: its answers to the questions that the host asks
// before it draws mode 13h (the primary device attributes, the kitty graphics query,
// the size of a cell in pixels) and its mouse reports in the SGR form of mode 1006.
// They are taken out of the input before the keys are read from it, so that none of
// them becomes a keystroke.
//
//   ESC [ ? 6 2 ; 4 ; 2 2 c      device attributes: 4 among them means sixel graphics
//   ESC _ G i = 3 1 ; O K ESC \  the kitty graphics query answered (any other text: no)
//   ESC [ 6 ; H ; W t            a cell is W pixels wide and H pixels tall (a size no
//                                terminal font has is taken as not told)
//   ESC [ ? 2 ; 0 ; W ; H S      the largest sixel image the terminal shows (XTSMGRAPHICS)
//   ESC [ < B ; X ; Y M (or m)   mouse at column X, row Y (1-based); M pressed or moved,
//                                m released; B's low bits the button (0 left, 1 middle,
//                                2 right, 3 none), +4 +8 +16 modifiers, +32 a motion,
//                                +64 the wheel

#include <string>
#include <string_view>
#include <vector>

namespace pc {

struct MouseReport {
  int column = 1;  // 1-based, as the terminal counts
  int row = 1;
  enum class Button { left, middle, right, none, wheel } button = Button::none;
  bool released = false;
  bool motion = false;
  friend bool operator==(const MouseReport&, const MouseReport&) = default;
};

struct TerminalAnswers {
  bool deviceAttributes = false;  // the terminal answered the device attributes query
  bool sixel = false;
  bool kittyGraphics = false;
  int cellWidthPixels = 0;  // 0: not told
  int cellHeightPixels = 0;
  int sixelMostWidth = 0;  // 0: not told
  int sixelMostHeight = 0;
  int deviceAttributesAnswers = 0;  // how many answers to the device attributes came
  friend bool operator==(const TerminalAnswers&, const TerminalAnswers&) = default;
};

// The questions. The device attributes are asked last: every terminal answers them, so
// their answer marks the end of the answers.
inline constexpr char kittyGraphicsQuestion[] = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";  // a one-pixel query
inline constexpr char cellSizeQuestion[] = "\x1b[16t";
inline constexpr char sixelLimitQuestion[] = "\x1b[?2;1;0S";
inline constexpr char deviceAttributesQuestion[] = "\x1b[c";

// Takes every complete report out of input, in place, keeping the other bytes in order;
// the answers are noted in answers, the mouse reports appended to mouse. Returns how many
// bytes at the end of input may begin a report that has not fully arrived (0 if none):
// the caller leaves them for the next call, or reads them as keys once input has gone
// quiet.
// A begun report that has no end within a few hundred bytes is dropped whole.
size_t takeTerminalReports(std::string& input, TerminalAnswers& answers, std::vector<MouseReport>& mouse);

// Whether the unfinished end that takeTerminalReports left can only be a report (a
// kitty graphics answer, a mouse report, an answer to ESC [ ? ...), never keys: it is
// kept for the rest to arrive however long the terminal is quiet. Other ends (ESC,
// ESC [ 1 ...) are keys once the terminal is quiet.
bool surelyReport(std::string_view unfinished);

}  // namespace pc
