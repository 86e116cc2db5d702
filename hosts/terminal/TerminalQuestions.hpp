#pragma once
// The questions that the host asks the terminal and the answers it reads back
// (TerminalReports has both). Before it draws mode 13h the host asks, once, what the
// terminal can draw, and waits a little: the answer to the device attributes, asked
// last, ends the wait, and every terminal gives one. The picture's thread asks the
// device attributes again as it goes (questionAsked), to learn when the terminal has
// drawn what came before, and waits for their answers, which the demo's thread reads
// with the keys (Terminal::readKeys notes them here). At the end, the answers still on
// their way are waited for briefly, so that none reaches the shell as typed text.
//
// The answers are read from the terminal's descriptor into the input not yet taken as
// keys (TerminalInputSoFar), which the keys' reading shares: whatever else came while
// the host waited (keys, mouse reports) is left there, in order.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "hosts/terminal/TerminalReports.hpp"

namespace pc {

// What has been read from the terminal and not yet taken as keys, and the mouse
// reports taken out of it.
struct TerminalInputSoFar {
  std::string bytes;
  std::chrono::steady_clock::time_point lastAt{};  // when the last bytes came
  std::vector<MouseReport> mouse;
};

class TerminalQuestions {
 public:
  using Clock = std::chrono::steady_clock;

  // Whether the first questions have been asked (or their writing tried).
  bool asked() const { return asked_; }
  // Asks once: writes the questions (writeQuestions: false when they were not
  // written) and reads the answers from terminal until the device attributes have
  // been answered, at most for timeout. Later calls give the first answers.
  TerminalAnswers ask(int terminal, TerminalInputSoFar& input, Clock::duration timeout,
                      const std::function<bool()>& writeQuestions);
  // Asks more, once the first questions have been answered: writes them (ending with
  // the device attributes) and reads until those are answered again, at most for
  // timeout; the answers so far.
  TerminalAnswers askMore(int terminal, TerminalInputSoFar& input, Clock::duration timeout,
                          const std::function<bool()>& writeQuestions);

  // The answers so far (from the demo's thread), and for the keys' reading to fill in;
  // noteAnswers then tells the other threads.
  const TerminalAnswers& answers() const { return answers_; }
  TerminalAnswers& answersToFill() { return answers_; }
  void noteAnswers();

  // How many answers to the device attributes have come so far; any thread may ask.
  int deviceAttributesAnswers();
  // Waits until more than seen answers to the device attributes have come, until the
  // time, or until *abandon is set (and wakeAnswerWaiters called); whether they came.
  bool waitForAnswersBeyond(int seen, Clock::time_point until, const std::atomic<int>& abandon);
  void wakeAnswerWaiters();
  // A question answered as the device attributes are was written (any thread).
  void questionAsked() { ++questionsAsked_; }
  // Whether a question asked after the first ones is still unanswered.
  bool answersOutstanding() { return deviceAttributesAnswers() < questionsAsked_.load(); }
  // The time an answer last took to come (any thread), and how long the end waits for
  // the answers still on their way: two such times, 400 ms at least, 3 s at most.
  void noteRoundTrip(Clock::duration roundTrip) {
    roundTripUs_ = std::chrono::duration_cast<std::chrono::microseconds>(roundTrip).count();
  }
  Clock::duration endingWait() const;

  // Reads what the terminal sends next, before the deadline, and takes the answers and
  // mouse reports out of it; false when the deadline passed or the terminal sent
  // nothing more.
  bool readAnswersBefore(int terminal, TerminalInputSoFar& input, Clock::time_point deadline);

 private:
  bool asked_ = false;
  TerminalAnswers answers_;
  std::mutex answersMutex_;
  std::condition_variable answersCame_;
  int answersCounted_ = 0;  // answers_.deviceAttributesAnswers, for other threads
  std::atomic<int> questionsAsked_{0};
  std::atomic<long long> roundTripUs_{0};
};

}  // namespace pc
