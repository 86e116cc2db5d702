#pragma once
// The terminal that a demo was started from, as its console: keys read raw (no echo,
// no line editing; Ctrl+C and Ctrl+Z still signal), and the text screen mirrored on the
// terminal's alternate screen once the demo shows text there. Standard input that is
// not a terminal (a pipe, a file) still gives keys; standard output that is not one
// gets no mirror.
//
// The terminal is always given back as it was found: by restore(), and also when the
// process ends on SIGINT, SIGTERM, SIGHUP, SIGQUIT or a crash (the handlers restore it
// and let the signal take its course); Ctrl+Z gives it back while the process is
// stopped and takes it again on the way back.

#include <chrono>
#include <string>

#include "host/TerminalMirror.hpp"
#include "machine/KeyboardBuffer.hpp"

namespace pc {

class Terminal {
 public:
  using Clock = std::chrono::steady_clock;

  Terminal();
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Whether standard output is a terminal that the text screen can be mirrored on.
  bool canMirror() const { return outputIsTerminal_; }
  // Whether the mirror has started, and whether it must be drawn again in full (the
  // terminal was resized or the process continued after a stop).
  bool mirroring() const { return mirroring_; }
  bool needsRedraw() const;
  // Shows the picture, taking the alternate screen on the first call.
  void show(const TextPicture& picture);
  // Reads what has been typed and puts its keystrokes into the buffer.
  void readKeys(KeyboardBuffer& keyboard, Clock::time_point now);
  // The descriptor to wait on for typed input, -1 when there is none.
  int inputDescriptor() const { return inputOpen_ ? 0 : -1; }
  // Gives the terminal back: the normal screen, the cursor shown, keys cooked and echoed.
  void restore();

 private:
  bool outputIsTerminal_ = false;
  bool inputOpen_ = false;
  bool inputIsTerminal_ = false;
  bool mirroring_ = false;
  bool shownKnown_ = false;
  TextPicture shown_;
  std::string pendingInput_;
  Clock::time_point lastInputAt_{};
};

}  // namespace pc
