#include "hosts/terminal/TerminalPicture.hpp"

#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <limits>

namespace pc {

namespace {

constexpr int senderNiceness = 10;
// How long an answer to the question after a frame is waited for, at least and at most.
constexpr auto leastAnswerWait = std::chrono::milliseconds(1000);
constexpr auto mostAnswerWait = std::chrono::milliseconds(10000);
// A terminal that never answers is sent no more than this many bytes a second, so that
// over a link of a few tens of KB a second a frame waits in it for a second at most.
constexpr double unansweredBytesPerSecond = 32768;

}  // namespace

TerminalPicture::TerminalPicture(Terminal& terminal, TerminalGraphics graphics)
    : terminal_(terminal), graphics_(graphics), encoder_(graphics) {
  // A terminal that answered the device attributes at the start answers them after
  // every frame too.
  paced_ = terminal.answers().deviceAttributesAnswers > 0;
  askedAt_ = terminal.size();
  sender_ = std::thread([this] { send(); });
}

TerminalPicture::~TerminalPicture() {
  // A write under way is abandoned: the end never waits on a terminal that reads
  // nothing.
  closing_ = 1;
  terminal_.wakeAnswerWaiters();
  frames_.close();
  sender_.join();
}

PictureRect TerminalPicture::cellsNow(TerminalSize size, CellPixels cell) const {
  int rows = graphics_.protocol == TerminalProtocol::sixel ? std::max(size.rows - 1, 1) : size.rows;
  const TerminalAnswers& answers = terminal_.answers();
  PictureRect most =
      TerminalPictureEncoder::mostCells(graphics_.protocol, cell, answers.sixelMostWidth, answers.sixelMostHeight);
  return pictureCellsWithin(size.columns, rows, cell, most.width, most.height);
}

std::string TerminalPicture::described() const {
  TerminalSize size = terminal_.size();
  CellPixels cell = terminal_.cellPixels();
  PictureRect cells = cellsNow(size, cell);
  auto times = [](int a, int b) { return std::to_string(a) + "x" + std::to_string(b); };
  std::string text = describedGraphics(graphics_) + ", " + times(cells.width, cells.height) + " cells of " +
                     times(size.columns, size.rows) + " (";
  // An image has pixels of its own; symbols have only their cells.
  if (graphics_.protocol == TerminalProtocol::sixel || graphics_.protocol == TerminalProtocol::kitty) {
    PictureRect pixels = TerminalPictureEncoder::pixelsFor(graphics_.protocol, cells, cell);
    text += times(pixels.width, pixels.height) + " pixels, ";
  }
  text += "cells of " + (cell.known() ? times(cell.width, cell.height) : std::string("unknown size")) + ")";
  const TerminalAnswers& answers = terminal_.answers();
  if (graphics_.protocol == TerminalProtocol::sixel && answers.sixelMostWidth > 0) {
    text += ", sixel images of " + times(answers.sixelMostWidth, answers.sixelMostHeight) + " at most";
  }
  return text;
}

void TerminalPicture::show(ScreenImage& image, bool whole) {
  TerminalSize size = terminal_.size();
  if (graphics_.protocol == TerminalProtocol::sixel &&
      (size.columns != askedAt_.columns || size.rows != askedAt_.rows)) {
    // The largest image the terminal shows may have changed with its size: asked
    // again, followed by the device attributes, whose answer the end waits for.
    askedAt_ = size;
    std::string question = std::string(sixelLimitQuestion) + deviceAttributesQuestion;
    if (terminal_.write(question)) terminal_.questionAsked();
  }
  CellPixels cell = terminal_.cellPixels();
  PictureRect cells = cellsNow(size, cell);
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
  auto roundTrip = std::chrono::milliseconds(0);
  while (frames_.take(frame)) {
    int answersBefore = 0;
    Terminal::Clock::time_point sentAt;
    {
      std::lock_guard lock(sending_);
      if (frame.showing != showing_.load()) continue;
      out.clear();
      encoder_.encode(frame.image, frame.cells, frame.cell, wholeWanted_.exchange(false), out);
      if (out.empty()) continue;
      if (paced_) out += deviceAttributesQuestion;
      answersBefore = terminal_.deviceAttributesAnswers();
      sentAt = Terminal::Clock::now();
      // Not written while the process is in the background: drawn in full once it is
      // back; nor when cut short.
      bool written = terminal_.write(out, &closing_);
      // Even a frame cut short may have carried its question.
      if (paced_) terminal_.questionAsked();
      if (!written) {
        wholeWanted_ = true;
        continue;
      }
    }
    if (!paced_) {
      // Nothing tells when such a terminal has drawn the frame: the next waits as long
      // as the bound on its bytes says (woken early only at the end).
      auto share = std::chrono::duration<double>(double(out.size()) / unansweredBytesPerSecond);
      terminal_.waitForAnswersBeyond(std::numeric_limits<int>::max(),
                                     sentAt + std::chrono::duration_cast<Terminal::Clock::duration>(share), closing_);
      continue;
    }
    // At most one frame on its way: the next is sent once the terminal has answered the
    // question that followed this one, so that a slow link gets fewer frames rather
    // than a growing lag; the newest frame waits meanwhile. A terminal that leaves the
    // answer out is given a few round trips' time.
    auto patience = std::clamp(roundTrip * 3, leastAnswerWait, mostAnswerWait);
    if (terminal_.waitForAnswersBeyond(answersBefore, sentAt + patience, closing_)) {
      roundTrip = std::chrono::duration_cast<std::chrono::milliseconds>(Terminal::Clock::now() - sentAt);
      terminal_.noteRoundTrip(roundTrip);
    }
  }
}

}  // namespace pc
