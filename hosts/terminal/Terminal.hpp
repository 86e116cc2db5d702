#pragma once
// The terminal that a demo was started from, as its console: keys read raw (no echo,
// no line editing; Ctrl+C and Ctrl+Z still signal), and the text screen mirrored on the
// terminal's alternate screen once the demo shows text there (or mode 13h drawn there,
// by TerminalPicture). Keys come from standard
// input when it is a terminal; when it is not (a pipe, a file, /dev/null) they come
// from the controlling terminal (/dev/tty), as pagers do, and from standard input too
// until it ends. Standard output that is not a terminal, or a terminal that cannot
// move the cursor (TERM=dumb), gets no mirror: the text screen is written there as
// plain lines when the run ends.
//
// The terminal is touched only while the process is in the terminal's foreground: a
// demo started in the background (`figure &`) is not stopped by the terminal, and takes
// it on `fg`. Ctrl+Z gives it back while the process is stopped; it is taken again
// once the process is back in the foreground.
//
// The terminal is always given back as it was found, with the input that the demo did
// not read dropped rather than left for the shell, and the last text screen written
// out as plain lines: by end(), and also when the process ends on any signal whose
// default is to end it, or when the host must end at once (giveBackAtOnce); nothing
// takes the terminal again after that. The ending signals are DeferredSignals's: from
// its construction until end(), the terminal registers its give-back there, which runs
// before such a signal ends the process at once; one that is held (DeferredSignals) is
// noted, and the host ends the run and the terminal (end()) before the process ends by
// it. The terminal's own handlers are those of a stop (SIGTSTP) and a resize
// (SIGWINCH); TerminalGiveBack has what they and the give-back do. A picture still on
// the screen is ended and cleared, and mouse reporting turned off, whenever the
// alternate screen is given back.
//
// Keys are read only in the raw mode: when another program on the same terminal sets
// other modes meanwhile (stty sane, a second program giving the terminal back), the
// raw mode is set again at the next read, keeping what was typed. A terminal that has
// hung up (its other end closed) is gone, also where SIGHUP is ignored: no key comes
// from it, so a run with no other input ends as one where no key can arrive.
//
// While the alternate screen is held, the terminal reports the mouse (SGR mode 1006,
// every motion); its reports and the answers to ask() (TerminalQuestions) are taken out
// of the input before the keys.
//
// The class is spread over files by concern: Terminal.cpp takes and gives back the
// terminal and mirrors the text screen, with the writes that never wait on the terminal
// for long; TerminalRawKeys.cpp reads the keys in the raw mode; TerminalQuestions asks
// the terminal and reads its answers; TerminalGiveBack holds what a signal's handler
// needs to give the terminal back.

#include <array>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hosts/common/Hotkey.hpp"
#include "hosts/common/TextPicture.hpp"
#include "hosts/terminal/TerminalPlacement.hpp"
#include "hosts/terminal/TerminalQuestions.hpp"
#include "hosts/terminal/TerminalReports.hpp"
#include "machine/KeyboardBuffer.hpp"
#include "machine/TextScreen.hpp"

namespace pc {

class Terminal {
 public:
  using Clock = std::chrono::steady_clock;

  // finalScreen is the text screen written out at the end, whichever way it comes.
  explicit Terminal(const TextScreen& finalScreen);
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Whether standard output is a terminal that the text screen can be mirrored on.
  bool canMirror() const { return outputIsTerminal_; }
  // Why not, when it cannot: "standard output is no terminal", or that the terminal
  // cannot move the cursor (TERM=dumb, or no TERM).
  const std::string& noMirrorReason() const { return noMirrorReason_; }
  // Whether the alternate screen has been taken (by the mirror or a picture), and
  // whether it must be drawn again in full (the terminal was resized or the process
  // came back to the foreground).
  bool mirroring() const { return mirroring_; }
  bool needsRedraw() const;
  // Takes the alternate screen, if not yet (while the process is in the foreground;
  // otherwise once it is); whether it is held.
  bool takeAlternateScreen();
  // Shows the picture, taking the alternate screen on the first call (while the
  // process is in the foreground; otherwise it is shown once it is).
  void show(const TextPicture& picture);
  // The next show() draws everything.
  void forgetShown() { shownKnown_ = false; }
  // Whether a redraw in full was asked for since the last call (for a picture).
  bool takeRedrawRequest();
  // Writes to the alternate screen while it is held; any thread may. False when it is
  // not held (the process is in the background) and nothing was written, or when the
  // terminal did not take it all: a terminal that takes nothing for a second, or a
  // write abandoned (*abandon set, from another thread), has the rest dropped, and what
  // the next write would show is dropped too, as the sequence cut short is ended.
  // Never waits longer than the terminal takes to read; a signal's handler never waits
  // on it.
  bool write(std::string_view bytes, const std::atomic<int>* abandon = nullptr);
  // Reads what has been typed and puts its keystrokes into the buffer.
  void readKeys(KeyboardBuffer& keyboard, Clock::time_point now);
  // Mouse reports since the last call, oldest first, swapped into reports.
  void takeMouseReports(std::vector<MouseReport>& reports);
  // Whether the terminal can report the mouse: keys come from it, and it is shown on.
  bool canReportMouse() const { return terminal_ >= 0 && outputIsTerminal_; }

  // Asks the terminal the questions (ending with deviceAttributesQuestion) and waits for
  // its answers, at most for timeout; once: later calls give the first answers. No
  // answers where keys or output do not come from or go to a terminal.
  TerminalAnswers ask(std::string_view questions, Clock::duration timeout);
  // Asks more after those (ending with deviceAttributesQuestion), waiting for the
  // answers at most for timeout.
  TerminalAnswers askMore(std::string_view questions, Clock::duration timeout);
  // The answers so far (from the demo's thread).
  const TerminalAnswers& answers() const { return questions_.answers(); }
  // How many answers to the device attributes have come so far; any thread may ask.
  int deviceAttributesAnswers() { return questions_.deviceAttributesAnswers(); }
  // Waits until more than seen answers to the device attributes have come (they are
  // read with the keys, by readKeys), until the time, or until *abandon is set (and
  // wakeAnswerWaiters called); whether they came.
  bool waitForAnswersBeyond(int seen, Clock::time_point until, const std::atomic<int>& abandon) {
    return questions_.waitForAnswersBeyond(seen, until, abandon);
  }
  void wakeAnswerWaiters() { questions_.wakeAnswerWaiters(); }
  // A question whose answer comes as a device attributes answer was written (any
  // thread): the end waits for its answer a little, so that it does not reach the shell.
  void questionAsked() { questions_.questionAsked(); }
  // The time the last answer took to come, which the end waits twice for (400 ms to 3 s)
  // when answers are still on their way.
  void noteRoundTrip(Clock::duration roundTrip) { questions_.noteRoundTrip(roundTrip); }
  // The terminal's size in cells, and of a cell in pixels where it tells (a size no
  // font has is not told).
  TerminalSize size() const;
  CellPixels cellPixels() const;
  // A picture is on the screen (kitty: as kitty images), for the way out to end and
  // clear it.
  void setPictureShown(bool shown, bool kittyImages = false);
  // The descriptors to wait on for typed input, -1 where there is none.
  std::array<int, 2> inputDescriptors() const;
  // Whether a key can still arrive from the terminal or from standard input.
  bool keysCanArrive() const { return terminal_ >= 0 || stream_ >= 0; }
  // The end of the run: the terminal given back and the final screen written out.
  void end();

  // For a host that must end the process at once from wherever it is (Xlib's handler
  // of a lost display): the terminal given back and the final screen written out, as
  // an ending signal does. Async-signal-safe.
  static void giveBackAtOnce();
  // The host's keys typed since the last call (TerminalKeys), in order.
  std::vector<Hotkey> takeHotkeys() { return std::exchange(hotkeys_, {}); }

 private:
  // Takes the terminal (raw keys, and the alternate screen once mirroring) if it is
  // not held and the process is in the foreground; whether it is held.
  bool holdIfForeground();
  // Holds the terminal, if it can, in the raw mode, setting it again when another
  // program changed its modes; whether it is held so and can be read.
  bool holdRawMode();
  // A terminal that has hung up is gone: no key can come from it again, and it is
  // neither taken nor given back (nor the output, when it has hung up too).
  void forgetHungUpTerminal();
  void loseTerminal();
  // Waits briefly for the answers still on their way, so that none reaches the shell.
  void awaitAnswers();

  bool outputIsTerminal_ = false;
  std::string noMirrorReason_;
  int terminal_ = -1;         // the terminal keys are read from: standard input or /dev/tty
  bool ownTerminal_ = false;  // terminal_ was opened here (/dev/tty)
  int stream_ = -1;           // standard input that is not a terminal, until it ends
  bool mirroring_ = false;
  bool shownKnown_ = false;
  TextPicture shown_;
  TerminalInputSoFar input_;
  bool cutShort_ = false;  // the last write was not taken whole
  std::vector<Hotkey> hotkeys_;
  TerminalQuestions questions_;
  std::mutex output_;
};

// Whether a terminal of that TERM can be mirrored on: it can move the cursor.
bool terminalCanMoveCursor(const char* term);

}  // namespace pc
