/*
 * Sends questions through the caller's writeQuestions, then polls and reads the descriptor until
 * another device attributes answer is counted or the deadline passes. The reading side fills
 * answers_ without a lock; noteAnswers copies its count under the mutex for threads that wait on
 * it. askMore does nothing until ask has run.
 */
#include "hosts/terminal/TerminalQuestions.hpp"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace pc {

TerminalAnswers TerminalQuestions::ask(int terminal, TerminalInputSoFar& input, Clock::duration timeout,
                                       const std::function<bool()>& writeQuestions) {
  if (asked_) return answers_;
  // Set before the writing, so a failed write is not tried again.
  asked_ = true;
  if (!writeQuestions()) return answers_;
  Clock::time_point deadline = Clock::now() + timeout;
  while (!answers_.deviceAttributes && readAnswersBefore(terminal, input, deadline)) {
  }
  noteAnswers();
  // Starts both counts level: after one answer they are 1 and 1, and the next questionAsked makes
  // it 2, leaving one outstanding.
  questionsAsked_ = answers_.deviceAttributesAnswers;  // the questions after these are counted
  return answers_;
}

TerminalAnswers TerminalQuestions::askMore(int terminal, TerminalInputSoFar& input, Clock::duration timeout,
                                           const std::function<bool()>& writeQuestions) {
  if (!asked_ || !writeQuestions()) return answers_;
  questionAsked();
  const int before = answers_.deviceAttributesAnswers;
  Clock::time_point deadline = Clock::now() + timeout;
  while (answers_.deviceAttributesAnswers == before && readAnswersBefore(terminal, input, deadline)) {
  }
  noteAnswers();
  return answers_;
}

TerminalQuestions::Clock::duration TerminalQuestions::endingWait() const {
  // A round trip of 100 ms gives 400 ms, 900 ms gives 1800 ms, and 2 s gives 3 s.
  return std::clamp<Clock::duration>(2 * std::chrono::microseconds(roundTripUs_.load()), std::chrono::milliseconds(400),
                                     std::chrono::milliseconds(3000));
}

void TerminalQuestions::noteAnswers() {
  {
    std::lock_guard lock(answersMutex_);
    answersCounted_ = answers_.deviceAttributesAnswers;
  }
  answersCame_.notify_all();
}

int TerminalQuestions::deviceAttributesAnswers() {
  std::lock_guard lock(answersMutex_);
  return answersCounted_;
}

bool TerminalQuestions::waitForAnswersBeyond(int seen, Clock::time_point until, const std::atomic<int>& abandon) {
  std::unique_lock lock(answersMutex_);
  // The wait also ends on abandon, so the count is tested again, still under the lock.
  return answersCame_.wait_until(lock, until, [&] { return answersCounted_ > seen || abandon != 0; }) &&
         answersCounted_ > seen;
}

// Taking the lock, though nothing changes under it, lets a waiter that has just tested abandon
// fall asleep before the notification; otherwise it could miss it and sleep until its time. Set
// abandon first.
void TerminalQuestions::wakeAnswerWaiters() {
  { std::lock_guard lock(answersMutex_); }
  answersCame_.notify_all();
}

bool TerminalQuestions::readAnswersBefore(int terminal, TerminalInputSoFar& input, Clock::time_point deadline) {
  for (;;) {
    // Recomputed after each interrupted call, so signals cannot stretch the wait; less than a
    // whole millisecond left counts as none.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd ready{terminal, POLLIN, 0};
    int polled = poll(&ready, 1, int(left));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) return false;
    char bytes[256];
    ssize_t got = ::read(terminal, bytes, sizeof bytes);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    input.bytes.append(bytes, size_t(got));
    input.lastAt = Clock::now();
    takeTerminalReports(input.bytes, answers_, input.mouse);
    return true;
  }
}

}  // namespace pc
