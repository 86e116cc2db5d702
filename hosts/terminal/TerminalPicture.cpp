#include "hosts/terminal/TerminalPicture.hpp"

#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace pc {

namespace {

constexpr int senderNiceness = 10;

}  // namespace

TerminalPicture::TerminalPicture(Terminal& terminal, TerminalGraphics graphics)
    : terminal_(terminal), graphics_(graphics), encoder_(graphics) {
  sender_ = std::thread([this] { send(); });
}

TerminalPicture::~TerminalPicture() {
  // A write under way is abandoned: the end never waits on a terminal that reads
  // nothing.
  closing_ = 1;
  frames_.close();
  sender_.join();
}

void TerminalPicture::show(ScreenImage& image, bool whole) {
  TerminalSize size = terminal_.size();
  CellPixels cell = terminal_.cellPixels();
  int rows = graphics_.protocol == TerminalProtocol::sixel ? std::max(size.rows - 1, 1) : size.rows;
  PictureRect cells = pictureCellsIn(size.columns, rows, cell);
  if (!shown_ || cells != cells_ || cell != cell_) whole = true;
  cells_ = cells;
  cell_ = cell;
  if (!shown_) terminal_.setPictureShown(true, graphics_.protocol == TerminalProtocol::kitty);
  shown_ = true;
  if (whole) wholeWanted_ = true;
  std::swap(next_.image, image);
  next_.cells = cells;
  next_.cell = cell;
  next_.showing = showing_.load();
  frames_.offer(next_);
}

void TerminalPicture::hide() {
  if (!shown_) return;
  frames_.discard();
  std::lock_guard lock(sending_);
  ++showing_;
  terminal_.write(encoder_.clearing());
  terminal_.setPictureShown(false);
  shown_ = false;
}

void TerminalPicture::send() {
  // Signals are handled by the demo's thread, never here (nor in chafa's threads, which
  // inherit this mask): a handler that gives the terminal back must not run in the
  // middle of a write of the picture's.
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, nullptr);
  // Below the demo in the scheduler's eyes, it and the threads it starts (chafa's, which
  // are made at the first conversion), so that on a busy machine the demo keeps its
  // pace and the picture gives way.
  setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), senderNiceness);
  Frame frame;
  std::string out;
  while (frames_.take(frame)) {
    std::lock_guard lock(sending_);
    if (frame.showing != showing_.load()) continue;
    out.clear();
    encoder_.encode(frame.image, frame.cells, frame.cell, wholeWanted_.exchange(false), out);
    // Not written while the process is in the background: drawn in full once it is back.
    if (!terminal_.write(out, &closing_)) wholeWanted_ = true;
  }
}

}  // namespace pc
