#pragma once
// How a terminal is served mode 13h, and which terminal gets which: the best that it
// says it supports when asked (the kitty graphics protocol, then sixel), else what its
// environment tells (TERM, COLORTERM, TERM_PROGRAM, KITTY_WINDOW_ID, TMUX), else
// Unicode symbols in 24-bit colour, which nearly every terminal shows. 256 colours go
// to the terminals known to show no more, or 24-bit colour only approximately: the
// Linux console (16 of them), GNU screen and urxvt (rxvt-unicode).
//
// Symbols: half blocks and the eighth blocks everywhere, quadrants where the font is
// likely to have them (all but the Linux console), sextants where the terminal draws
// them itself (kitty, foot, WezTerm).

#include <optional>
#include <string>
#include <string_view>

#include "hosts/terminal/TerminalReports.hpp"

namespace pc {

enum class TerminalProtocol { kitty, sixel, symbols, colours256 };
enum class SymbolSet { halfBlocks, quadrants, sextants };

struct TerminalGraphics {
  TerminalProtocol protocol = TerminalProtocol::symbols;
  SymbolSet symbols = SymbolSet::quadrants;
  // With 256 colours: only the 16 system colours, which the Linux console shows as the
  // CGA's (so the DAC's default colours arrive exactly), where the others are mixed.
  bool systemColours = false;
  // With kitty's protocol: the terminal is kitty itself (TERM=xterm-kitty, or
  // KITTY_WINDOW_ID set), which edits an image shown in place (the protocol's animation
  // frames), so that a small change is sent as its rectangle alone. Others that speak
  // the protocol may leave its animation out.
  bool editsKittyImages = false;
  friend bool operator==(const TerminalGraphics&, const TerminalGraphics&) = default;
};

// The names of PCSIM_TERMINAL_GRAPHICS: kitty, sixel, symbols, 256.
std::optional<TerminalProtocol> terminalProtocolNamed(std::string_view name);
std::string_view nameOf(TerminalProtocol protocol);
// The graphics in words, as the choice is told: "sixel", "symbols in 256 colours",
// "symbols in the console's 16 colours".
std::string describedGraphics(const TerminalGraphics& graphics);

// What the environment says of the terminal.
struct TerminalHints {
  std::string term;           // TERM
  std::string colourTerm;     // COLORTERM
  std::string program;        // TERM_PROGRAM
  bool kittyWindow = false;   // KITTY_WINDOW_ID is set
  bool insideTmux = false;    // TMUX is set
  bool insideScreen = false;  // STY is set (GNU screen)

  // Inside tmux or GNU screen: a query they do not know (the kitty graphics query) is
  // shown, in the pane's or the outer terminal's title, rather than answered.
  bool insideMultiplexer() const;

  static TerminalHints fromEnvironment();
};

// The graphics for a terminal that gave these answers (answers.deviceAttributes false:
// it gave none, or could not be asked) and has these hints; forced, when set, is the
// user's choice of protocol.
// reason, when given, is set to why, in a few words ("the terminal answered sixel").
TerminalGraphics chooseTerminalGraphics(const TerminalAnswers& answers, const TerminalHints& hints,
                                        std::optional<TerminalProtocol> forced = std::nullopt,
                                        std::string* reason = nullptr);

}  // namespace pc
