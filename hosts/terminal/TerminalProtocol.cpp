/*
 * Decides how mode 13h is drawn by weighing what the terminal answered against what the
 * environment says of it. TerminalHints::fromEnvironment gathers the variables, and
 * chooseTerminalGraphics tests answers and hints in a fixed order in which the first match wins.
 * The small predicates at the top each read only the hints, so a choice depends on its arguments
 * alone and nothing is kept between calls. The functions that give names turn the result into
 * text, and one of them also serves to read a protocol's name back.
 */
#include "hosts/terminal/TerminalProtocol.hpp"

#include <cstdlib>

namespace pc {

namespace {

bool startsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

// An unset variable and one set to nothing both come back empty, so KITTY_WINDOW_ID= counts as no
// kitty window. The null test is needed because a std::string must not be built from a null
// pointer.
std::string variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

bool knownKitty(const TerminalHints& hints) {
  return hints.kittyWindow || hints.term == "xterm-kitty" || hints.program == "WezTerm";
}

bool knownSixel(const TerminalHints& hints) {
  return startsWith(hints.term, "foot") || startsWith(hints.term, "mlterm") || startsWith(hints.term, "yaft");
}

// COLORTERM outranks TERM: rxvt-unicode-256color with COLORTERM=truecolor is not held to indexed
// colours. A TERM beginning with "screen" counts only outside tmux, which can use such names too.
bool onlyIndexedColours(const TerminalHints& hints) {
  if (hints.colourTerm == "truecolor" || hints.colourTerm == "24bit") return false;
  return hints.term == "linux" || (startsWith(hints.term, "screen") && !hints.insideTmux) ||
         startsWith(hints.term, "rxvt-unicode");
}

// Inside tmux the hints may describe the outer terminal, as KITTY_WINDOW_ID can be inherited, so
// sextants are not chosen there.
SymbolSet symbolsFor(const TerminalHints& hints) {
  if (hints.term == "linux") return SymbolSet::halfBlocks;
  if (!hints.insideTmux && (knownKitty(hints) || startsWith(hints.term, "foot"))) return SymbolSet::sextants;
  return SymbolSet::quadrants;
}

}  // namespace

// Comparing with nameOf keeps the names accepted equal to the names printed; a new protocol must
// join this list to be found. The match is exact, so "Kitty" gives nullopt.
std::optional<TerminalProtocol> terminalProtocolNamed(std::string_view name) {
  for (TerminalProtocol protocol :
       {TerminalProtocol::kitty, TerminalProtocol::sixel, TerminalProtocol::symbols, TerminalProtocol::colours256}) {
    if (name == nameOf(protocol)) return protocol;
  }
  return std::nullopt;
}

std::string_view nameOf(TerminalProtocol protocol) {
  switch (protocol) {
    case TerminalProtocol::kitty: return "kitty";
    case TerminalProtocol::sixel: return "sixel";
    case TerminalProtocol::symbols: return "symbols";
    case TerminalProtocol::colours256: return "256";
  }
  return "";
}

std::string describedGraphics(const TerminalGraphics& graphics) {
  switch (graphics.protocol) {
    case TerminalProtocol::kitty: return "kitty";
    case TerminalProtocol::sixel: return "sixel";
    case TerminalProtocol::symbols: return "symbols in 24-bit colour";
    case TerminalProtocol::colours256:
      return graphics.systemColours ? "symbols in the console's 16 colours" : "symbols in 256 colours";
  }
  return "";
}

TerminalHints TerminalHints::fromEnvironment() {
  TerminalHints hints;
  hints.term = variable("TERM");
  hints.colourTerm = variable("COLORTERM");
  hints.program = variable("TERM_PROGRAM");
  hints.kittyWindow = !variable("KITTY_WINDOW_ID").empty();
  hints.insideTmux = !variable("TMUX").empty();
  hints.insideScreen = !variable("STY").empty();
  return hints;
}

// TERM is tested besides the variables because a remote shell usually receives TERM but not TMUX
// or STY.
bool TerminalHints::insideMultiplexer() const {
  return insideTmux || insideScreen || startsWith(term, "screen") || startsWith(term, "tmux");
}

TerminalGraphics chooseTerminalGraphics(const TerminalAnswers& answers, const TerminalHints& hints,
                                        std::optional<TerminalProtocol> forced, std::string* reason) {
  TerminalGraphics graphics;
  graphics.symbols = symbolsFor(hints);
  std::string why;
  if (forced) {
    graphics.protocol = *forced;
    why = "PCSIM_TERMINAL_GRAPHICS asks for it";
  } else if (answers.kittyGraphics) {
    graphics.protocol = TerminalProtocol::kitty;
    why = "the terminal answered the kitty graphics query";
  } else if (answers.sixel) {
    graphics.protocol = TerminalProtocol::sixel;
    why = "the terminal's device attributes name sixel";
  } else if (!answers.deviceAttributes && !hints.insideTmux && knownKitty(hints)) {
    // A terminal that was not asked, or did not answer in time: its name decides. One
    // that answered without naming a picture protocol is taken at its word (tmux
    // answers for itself, whatever terminal it runs in).
    graphics.protocol = TerminalProtocol::kitty;
    why = "the terminal did not answer, and its environment names kitty's protocol";
  } else if (!answers.deviceAttributes && !hints.insideTmux && knownSixel(hints)) {
    graphics.protocol = TerminalProtocol::sixel;
    why = "the terminal did not answer, and TERM names a sixel terminal";
  } else if (onlyIndexedColours(hints)) {
    graphics.protocol = TerminalProtocol::colours256;
    why = hints.term == "linux" ? "TERM=linux is the Linux console, whose 16 colours are the CGA's"
                                : "TERM=" + hints.term + " shows 256 colours, not 24-bit";
  } else {
    graphics.protocol = TerminalProtocol::symbols;
    why = answers.deviceAttributes ? "the terminal answered, naming no picture protocol"
                                   : "the terminal did not answer, and its environment names no picture protocol";
  }
  // Tested after the choice, so a forced 256 on TERM=linux gets the 16 colours as well, while
  // forced symbols there leave this false.
  if (graphics.protocol == TerminalProtocol::colours256 && hints.term == "linux") {
    graphics.systemColours = true;
  }
  // Also covers a forced kitty protocol. WezTerm, known by TERM_PROGRAM alone, gets the protocol
  // without edits in place.
  graphics.editsKittyImages = graphics.protocol == TerminalProtocol::kitty && !hints.insideTmux &&
                              (hints.term == "xterm-kitty" || hints.kittyWindow);
  if (reason != nullptr) *reason = why;
  return graphics;
}

}  // namespace pc
