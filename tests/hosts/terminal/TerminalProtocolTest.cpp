/*
 * Checks how pc::chooseTerminalGraphics picks a way of drawing from what the terminal answered and
 * what its environment hints at. An answer outweighs the hints about images, the hints decide when
 * no answer came, and a forced protocol overrides both. Symbol set and colour handling are settled
 * alongside the protocol, and a string can be passed to receive the reason. Names of protocols and
 * the detection of multiplexers are tested on their own.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "hosts/terminal/TerminalProtocol.hpp"

namespace {

using pc::SymbolSet;
using pc::TerminalAnswers;
using pc::TerminalHints;
using pc::TerminalProtocol;

// Builds hints from the few values a case cares about; the defaults stand for an environment that
// tells nothing. insideScreen has no parameter and keeps its own default unless a test sets it
// afterwards.
TerminalHints hintsOf(const char* term, const char* colourTerm = "", bool tmux = false, bool kittyWindow = false,
                      const char* program = "") {
  TerminalHints hints;
  hints.term = term;
  hints.colourTerm = colourTerm;
  hints.insideTmux = tmux;
  hints.kittyWindow = kittyWindow;
  hints.program = program;
  return hints;
}

TEST(TerminalProtocolTest, TheBestProtocolTheTerminalAnswersOrItsEnvironmentTells) {
  // No answer at all, so the hints alone decide.
  const TerminalAnswers none;
  // The terminal did answer but named neither sixel nor kitty. That differs from silence:
  // TERM=foot gives sixel with none, but symbols with this.
  const TerminalAnswers plain{true, false, false, 0, 0};
  const TerminalAnswers sixel{true, true, false, 0, 0};
  const TerminalAnswers kitty{true, false, true, 0, 0};
  // Both image protocols are offered, which shows that kitty is preferred to sixel.
  const TerminalAnswers both{true, true, true, 0, 0};
  struct Case {
    const char* name;
    TerminalAnswers answers;
    TerminalHints hints;
    TerminalProtocol protocol;
    // Chosen apart from the protocol: foot keeps sextants whether it ends up with sixel or
    // symbols, and a terminal that answers kitty under TERM=xterm-256color gets quadrants.
    SymbolSet symbols;
  } cases[] = {
      {"kitty answers", kitty, hintsOf("xterm-kitty"), TerminalProtocol::kitty, SymbolSet::sextants},
      {"kitty before sixel", both, hintsOf("xterm-256color"), TerminalProtocol::kitty, SymbolSet::quadrants},
      {"xterm as a VT340", sixel, hintsOf("xterm"), TerminalProtocol::sixel, SymbolSet::quadrants},
      {"a plain answer", plain, hintsOf("xterm-256color", "truecolor"), TerminalProtocol::symbols,
       SymbolSet::quadrants},
      {"no COLORTERM over ssh: still 24-bit", plain, hintsOf("xterm-256color"), TerminalProtocol::symbols,
       SymbolSet::quadrants},
      {"tmux answers for itself, though in kitty", plain, hintsOf("tmux-256color", "", true, true),
       TerminalProtocol::symbols, SymbolSet::quadrants},
      {"tmux's TERM is screen", plain, hintsOf("screen", "", true), TerminalProtocol::symbols, SymbolSet::quadrants},
      {"GNU screen", plain, hintsOf("screen.xterm-256color"), TerminalProtocol::colours256, SymbolSet::quadrants},
      {"GNU screen told of 24-bit colour", plain, hintsOf("screen", "24bit"), TerminalProtocol::symbols,
       SymbolSet::quadrants},
      {"the Linux console", plain, hintsOf("linux"), TerminalProtocol::colours256, SymbolSet::halfBlocks},
      // urxvt's 24-bit colour is approximate (dark bars over black rows): 256 colours.
      {"urxvt", plain, hintsOf("rxvt-unicode-256color"), TerminalProtocol::colours256, SymbolSet::quadrants},
      {"urxvt of 88 colours", plain, hintsOf("rxvt-unicode"), TerminalProtocol::colours256, SymbolSet::quadrants},
      {"urxvt told of 24-bit colour", plain, hintsOf("rxvt-unicode-256color", "truecolor"), TerminalProtocol::symbols,
       SymbolSet::quadrants},
      {"kitty not asked", none, hintsOf("xterm-kitty"), TerminalProtocol::kitty, SymbolSet::sextants},
      {"kitty's window, not asked", none, hintsOf("xterm-256color", "", false, true), TerminalProtocol::kitty,
       SymbolSet::sextants},
      {"WezTerm not asked", none, hintsOf("xterm-256color", "", false, false, "WezTerm"), TerminalProtocol::kitty,
       SymbolSet::sextants},
      {"foot not asked", none, hintsOf("foot"), TerminalProtocol::sixel, SymbolSet::sextants},
      {"foot answered without sixel", plain, hintsOf("foot"), TerminalProtocol::symbols, SymbolSet::sextants},
      {"kitty's name, but it answered without", plain, hintsOf("xterm-kitty"), TerminalProtocol::symbols,
       SymbolSet::sextants},
      {"nothing known", none, hintsOf(""), TerminalProtocol::symbols, SymbolSet::quadrants},
  };
  for (const auto& c : cases) {
    pc::TerminalGraphics graphics = pc::chooseTerminalGraphics(c.answers, c.hints);
    EXPECT_EQ(graphics.protocol, c.protocol) << c.name;
    EXPECT_EQ(graphics.symbols, c.symbols) << c.name;
    // Expected from TERM alone, so GNU screen and urxvt get 256 colours without the system
    // colours, though they share the Linux console's protocol.
    EXPECT_EQ(graphics.systemColours, c.hints.term == "linux") << c.name;
    // Only kitty itself edits its images in place.
    EXPECT_EQ(graphics.editsKittyImages, c.protocol == TerminalProtocol::kitty && !c.hints.insideTmux &&
                                             (c.hints.term == "xterm-kitty" || c.hints.kittyWindow))
        << c.name;
  }
}

TEST(TerminalProtocolTest, AForcedProtocolWinsAndKeepsTheSymbolsOfTheTerminal) {
  // The answer favours kitty while the hints below say Linux console, so neither can account for
  // all four forced results.
  TerminalAnswers kitty{true, false, true, 0, 0};
  for (TerminalProtocol forced :
       {TerminalProtocol::kitty, TerminalProtocol::sixel, TerminalProtocol::symbols, TerminalProtocol::colours256}) {
    // Half blocks come from TERM=linux whatever is forced. The system colours belong to the
    // 256-colour protocol, so they are on for that one alone, even on this console.
    EXPECT_EQ(pc::chooseTerminalGraphics(kitty, hintsOf("linux"), forced),
              (pc::TerminalGraphics{forced, SymbolSet::halfBlocks, forced == TerminalProtocol::colours256}));
  }
}

TEST(TerminalProtocolTest, NamesOfTheProtocols) {
  EXPECT_EQ(pc::terminalProtocolNamed("kitty"), TerminalProtocol::kitty);
  EXPECT_EQ(pc::terminalProtocolNamed("sixel"), TerminalProtocol::sixel);
  EXPECT_EQ(pc::terminalProtocolNamed("symbols"), TerminalProtocol::symbols);
  EXPECT_EQ(pc::terminalProtocolNamed("256"), TerminalProtocol::colours256);
  // Names must match exactly: a capital, a trailing space, a plural or an empty string gives no
  // protocol, and nothing falls back to a default.
  for (const char* bad : {"", "Kitty", "256 ", "sixels", "truecolor"}) {
    EXPECT_EQ(pc::terminalProtocolNamed(bad), std::nullopt) << bad;
  }
  // The round trip holds for every accepted name, including "256", which differs from its
  // enumerator colours256. The dereference relies on these four names being known.
  for (const char* name : {"kitty", "sixel", "symbols", "256"}) {
    EXPECT_EQ(pc::nameOf(*pc::terminalProtocolNamed(name)), name);
  }
}

}  // namespace

namespace {

TEST(TerminalProtocolTest, MultiplexersAreKnownByTheirVariablesOrTerm) {
  struct Case {
    const char* term;
    // Either variable is enough even when TERM is plain xterm, and a TERM of tmux or screen, with
    // or without a suffix, is enough when neither is set.
    bool tmux;
    bool screen;
    bool inside;
  } cases[] = {
      {"xterm-256color", false, false, false},
      {"tmux-256color", false, false, true},
      {"screen", false, false, true},
      {"screen.xterm-256color", false, false, true},
      {"xterm", true, false, true},
      {"xterm", false, true, true},
      {"linux", false, false, false},
  };
  for (const auto& c : cases) {
    TerminalHints hints = hintsOf(c.term, "", c.tmux);
    // Set here because hintsOf covers only tmux.
    hints.insideScreen = c.screen;
    EXPECT_EQ(hints.insideMultiplexer(), c.inside) << c.term;
  }
}

TEST(TerminalProtocolTest, TheReasonForTheChoiceIsTold) {
  // One string serves all four calls. Each must replace the earlier text, since appending would
  // fail the second comparison.
  std::string reason;
  // The nullopt means that no protocol is forced, which leaves the sixel answer to decide.
  pc::chooseTerminalGraphics(TerminalAnswers{true, true, false, 0, 0}, hintsOf("xterm"), std::nullopt, &reason);
  EXPECT_EQ(reason, "the terminal's device attributes name sixel");
  pc::chooseTerminalGraphics(TerminalAnswers{}, hintsOf("linux"), std::nullopt, &reason);
  EXPECT_EQ(reason, "TERM=linux is the Linux console, whose 16 colours are the CGA's");
  // insideTmux is false here. With it set, the same TERM counts as tmux and gets 24-bit symbols.
  pc::chooseTerminalGraphics(TerminalAnswers{}, hintsOf("screen"), std::nullopt, &reason);
  EXPECT_EQ(reason, "TERM=screen shows 256 colours, not 24-bit");
  // The forced protocol arrives as an argument, but the reason names the environment variable, as
  // that is what a user would have to change.
  pc::chooseTerminalGraphics(TerminalAnswers{}, hintsOf("xterm"), TerminalProtocol::kitty, &reason);
  EXPECT_EQ(reason, "PCSIM_TERMINAL_GRAPHICS asks for it");
}

}  // namespace
