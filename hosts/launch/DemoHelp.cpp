/*
 * Builds the text that a demo prints when asked for help. asksForHelp looks at the command line,
 * and helpText joins a usage line, the demo's entry from a constant table and a part that is the
 * same for every demo. Nothing is printed here and no state is kept: the caller gets the whole
 * text as one string.
 */
#include "hosts/launch/DemoHelp.hpp"

#include <cstring>
#include <string_view>

namespace pc {

namespace {

// One demo's entry. The fields are fragments that helpText sets into sentences, so shows has to
// read on after "NAME shows" and neither shows nor keys ends in a full stop. The views point at
// string literals, which last as long as the program.
struct DemoText {
  std::string_view name;
  std::string_view shows;
  std::string_view keys;
};

// Names must stay distinct, as helpText appends every entry that matches. A demo left out of the
// table still gets help, with a general sentence in place of its own.
constexpr DemoText demoTexts[] = {
    {"figure",
     "a fixed figure of four lines, drawn with a column-stepping line routine: a blue vertical line, a green "
     "steep line with gaps, two red lines",
     "any key ends it"},
    {"primdirect", "random pixels, lines and circles, written straight into video memory",
     "three keys: each ends a phase"},
    {"primitives", "random pixels, lines and circles through the video module's putPixel and clearScreen",
     "three keys: each ends a phase"},
    {"ball", "a yellow ball sprite bouncing over 150 random pixels, saving and restoring the background",
     "a key starts the ball, the next ends it"},
    {"clipball", "the ball clipped at the screen edges, leaving the screen on every side and coming back",
     "a key starts the ball, the next ends it"},
    {"palette", "\"Hello Palette World!\" whose colour changes ten times a second by rewriting one DAC entry",
     "a key starts the cycling, the next ends it"},
    {"joymon",
     "both joysticks' positions and buttons live in text mode, read through the BIOS (argument 1: by "
     "timing the game port)",
     "any key ends it; with no joystick A it says so and ends with status 1"},
    {"joysketch", "drawing on the graphics screen with joystick A, in blue at first",
     "joystick A draws, its button 1 steps the colour, button 2 or any key ends it"},
    {"portbits", "a live chart of the eight bits of the game port 201h", "any key ends it"},
    {"joysnap", "one reading of the game port, told in sentences", "none"},
    {"joypots", "one timing of the four axes of the game port", "none"},
};

// A raw string: line breaks, indentation and column alignment are printed exactly as they stand
// here. The line break right after the opening parenthesis gives the blank line between the demo's
// own part and this one. A closing parenthesis directly followed by a double quote would end the
// text early.
constexpr std::string_view common = R"(
Joysticks: game controllers (left stick, South and East buttons), else the mouse as
joystick A in the window or a terminal that reports it.

Hotkeys, in the window and the terminal:
  Ctrl+F5          save the screen as NAME-N.png in the current folder
  Ctrl+Shift+F5    start or stop recording NAME-N.gif (Ctrl+Alt+F5 and
                   Ctrl+Alt+Shift+F5 where they arrive)
  Ctrl+F6          save the run so far as NAME-N.script
  Pause, Alt+Pause pause and go on (Ctrl+F2 in terminals that send nothing for Pause)
  Ctrl+F7, Ctrl+F8 slower, faster: full, 1/4, 1/16, 1/64 (everything takes 4, 16,
                   64 times as long), 60/s, 10/s, 1/s (changes of the screen a
                   second, each shown on its own); max, faster than full, replays
  Ctrl+F9          while paused: make the next single change of the screen
  Ctrl+Shift+F9    while paused: every change up to the demo's next call
  Ctrl+F3          show or hide the inspector (a window NAME - inspector, or the
                   terminal's line below the picture)
  Ctrl+F1          show the hotkeys (in the window over the picture)
  Alt+Enter        full screen and back (the window)
  Ctrl+F4          quit (the window), as closing it does
Closing the window or Ctrl+F4 ends the demo; in the terminal Ctrl+C ends it (the
window hands Ctrl+C and every Ctrl+letter to the demo as a key). The window tells over
its picture what its title tells: paused, recording, files saved, errors. Started with
no terminal (as from a desktop's launcher), a demo shows its text screen in the window.

Environment:
  PCSIM_DISPLAY=window|terminal|none             where mode 13h is shown
  PCSIM_TERMINAL_GRAPHICS=kitty|sixel|symbols|256 the terminal's picture protocol
  PCSIM_TERMINAL_FPS=N                           at most N terminal frames a second (30)
  PCSIM_SCALE=integer|fit                        the window's picture by whole numbers, on
                                                 black, or the largest 4:3 (fit, default)
  PCSIM_SAVE_RUN=FILE                            save the whole run to FILE at its end
  PCSIM_REPLAY=FILE                              replay a saved run, then hand it over
  PCSIM_SPEED=SPEED                              start at a speed: full, 1/4, 1/16, 1/64,
                                                 60/s, 10/s, 1/s, paused (before the
                                                 first change), max (replays)
  PCSIM_SCRIPT=FILE                              run headless from a script
  PCSIM_OUT=FOLDER                               where a scripted run writes (.)
)";

}  // namespace

// Only the first argument counts, and it must match in full: "joymon --help" asks for help,
// "joymon 1 --help" does not. Checking argc first keeps argv[1] from being read when there are no
// arguments.
bool asksForHelp(int argc, char* argv[]) {
  return argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0);
}

// For "joysnap" the text starts "usage: joysnap [ARGUMENTS]", then a blank line, "joysnap shows
// one reading of the game port, told in sentences." and "Keys: none."
std::string helpText(const std::string& demoName) {
  std::string text = "usage: " + demoName + " [ARGUMENTS]\n\n";
  bool known = false;
  for (const DemoText& demo : demoTexts) {
    // The comparison is exact and case-sensitive, so a name with a folder in front of it would
    // count as unknown.
    if (demo.name != demoName) continue;
    known = true;
    // The views are copied into strings because + does not join a std::string and a string_view
    // before C++26, while += accepts a view, as with common below.
    text += demoName + " shows " + std::string(demo.shows) + ".\nKeys: " + std::string(demo.keys) + ".\n";
  }
  if (!known) text += demoName + " is a demo on the emulated PC.\n";
  text += common;
  return text;
}

}  // namespace pc
