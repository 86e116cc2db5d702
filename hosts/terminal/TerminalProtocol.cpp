#include "hosts/terminal/TerminalProtocol.hpp"

#include <cstdlib>

namespace pc {

namespace {

bool startsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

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

bool onlyIndexedColours(const TerminalHints& hints) {
  if (hints.colourTerm == "truecolor" || hints.colourTerm == "24bit") return false;
  return hints.term == "linux" || (startsWith(hints.term, "screen") && !hints.insideTmux);
}

SymbolSet symbolsFor(const TerminalHints& hints) {
  if (hints.term == "linux") return SymbolSet::halfBlocks;
  if (!hints.insideTmux && (knownKitty(hints) || startsWith(hints.term, "foot"))) return SymbolSet::sextants;
  return SymbolSet::quadrants;
}

}  // namespace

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

TerminalHints TerminalHints::fromEnvironment() {
  TerminalHints hints;
  hints.term = variable("TERM");
  hints.colourTerm = variable("COLORTERM");
  hints.program = variable("TERM_PROGRAM");
  hints.kittyWindow = !variable("KITTY_WINDOW_ID").empty();
  hints.insideTmux = !variable("TMUX").empty();
  return hints;
}

TerminalGraphics chooseTerminalGraphics(const TerminalAnswers& answers, const TerminalHints& hints,
                                        std::optional<TerminalProtocol> forced) {
  TerminalGraphics graphics;
  graphics.symbols = symbolsFor(hints);
  if (forced) {
    graphics.protocol = *forced;
  } else if (answers.kittyGraphics) {
    graphics.protocol = TerminalProtocol::kitty;
  } else if (answers.sixel) {
    graphics.protocol = TerminalProtocol::sixel;
  } else if (!answers.deviceAttributes && !hints.insideTmux && knownKitty(hints)) {
    // A terminal that was not asked, or did not answer in time: its name decides. One
    // that answered without naming a picture protocol is taken at its word (tmux
    // answers for itself, whatever terminal it runs in).
    graphics.protocol = TerminalProtocol::kitty;
  } else if (!answers.deviceAttributes && !hints.insideTmux && knownSixel(hints)) {
    graphics.protocol = TerminalProtocol::sixel;
  } else if (onlyIndexedColours(hints)) {
    graphics.protocol = TerminalProtocol::colours256;
  } else {
    graphics.protocol = TerminalProtocol::symbols;
  }
  return graphics;
}

}  // namespace pc
