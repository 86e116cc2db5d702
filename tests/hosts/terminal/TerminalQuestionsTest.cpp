// The questions to the terminal and its answers, read from a pipe that stands for the
// terminal: the wait ends at the answer to the device attributes, however the answers
// come in pieces, the keys and the mouse typed meanwhile stay for the keys' reading, the
// questions are asked once, and the answers to later questions are counted for the
// threads that wait for them.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <string_view>

#include "hosts/terminal/TerminalQuestions.hpp"
#include "tests/support/Waiting.hpp"

namespace {

using namespace std::chrono_literals;
using pc::TerminalInputSoFar;
using pc::TerminalQuestions;

constexpr char deviceAttributesWithSixel[] = "\x1b[?62;4c";

// A pipe whose read end stands for the terminal's input.
class Answers {
 public:
  Answers() {
    if (pipe2(ends_, O_CLOEXEC) != 0) ends_[0] = ends_[1] = -1;
  }
  ~Answers() {
    close(ends_[0]);
    close(ends_[1]);
  }
  int terminal() const { return ends_[0]; }
  void send(std::string_view bytes) { ASSERT_EQ(write(ends_[1], bytes.data(), bytes.size()), ssize_t(bytes.size())); }
  int unread() const {
    int waiting = 0;
    ioctl(ends_[0], FIONREAD, &waiting);
    return waiting;
  }

 private:
  int ends_[2];
};

// Another thread's wait for more than seen answers, with a deadline far beyond the time
// that the test gives it to be woken.
std::future<bool> waitBeyond(TerminalQuestions& questions, int seen, const std::atomic<int>& abandon) {
  return std::async(std::launch::async, [&questions, seen, &abandon] {
    return questions.waitForAnswersBeyond(seen, TerminalQuestions::Clock::now() + 60s, abandon);
  });
}

TEST(TerminalQuestionsTest, TheAnswersEndAtTheDeviceAttributesAndWhatElseCameStays) {
  Answers terminal;
  terminal.send(std::string("\x1b[6;16;8t") + "a" + "\x1b[<0;3;4M" + "\x1b_Gi=31;OK\x1b\\" + deviceAttributesWithSixel +
                "b");
  TerminalQuestions questions;
  TerminalInputSoFar input;
  int writes = 0;
  pc::TerminalAnswers answers = questions.ask(terminal.terminal(), input, 20s, [&] { return ++writes, true; });
  EXPECT_EQ(writes, 1);
  EXPECT_TRUE(answers.deviceAttributes);
  EXPECT_TRUE(answers.sixel);
  EXPECT_TRUE(answers.kittyGraphics);
  EXPECT_EQ(answers.cellWidthPixels, 8);
  EXPECT_EQ(answers.cellHeightPixels, 16);
  EXPECT_EQ(input.bytes, "ab");
  ASSERT_EQ(input.mouse.size(), 1u);
  EXPECT_EQ(input.mouse[0].column, 3);
  EXPECT_EQ(input.mouse[0].row, 4);
  EXPECT_EQ(questions.deviceAttributesAnswers(), 1);
  EXPECT_EQ(questions.answers(), answers);
}

TEST(TerminalQuestionsTest, AnAnswerThatComesInPiecesIsWaitedForToItsEnd) {
  Answers terminal;
  terminal.send("\x1b[6;16;8t\x1b[?62;");
  // The rest once the first piece has been read.
  auto rest = std::async(std::launch::async, [&] {
    if (!pctest::eventually([&] { return terminal.unread() == 0; }, 20s, 1ms)) return;
    terminal.send("4c");
  });
  TerminalQuestions questions;
  TerminalInputSoFar input;
  pc::TerminalAnswers answers = questions.ask(terminal.terminal(), input, 20s, [] { return true; });
  rest.wait();
  EXPECT_TRUE(answers.deviceAttributes);
  EXPECT_TRUE(answers.sixel);
  EXPECT_EQ(answers.cellHeightPixels, 16);
  EXPECT_EQ(input.bytes, "");
}

TEST(TerminalQuestionsTest, ATerminalThatSaysNothingGivesNoAnswersByTheTimeout) {
  Answers terminal;
  TerminalQuestions questions;
  TerminalInputSoFar input;
  pc::TerminalAnswers answers = questions.ask(terminal.terminal(), input, 20ms, [] { return true; });
  EXPECT_EQ(answers, pc::TerminalAnswers{});
  EXPECT_TRUE(questions.asked());
  EXPECT_FALSE(questions.answersOutstanding());
}

TEST(TerminalQuestionsTest, QuestionsAreAskedOnceAndNotWaitedForWhenNotWritten) {
  Answers terminal;
  terminal.send(deviceAttributesWithSixel);
  TerminalQuestions questions;
  TerminalInputSoFar input;
  int writes = 0;
  auto failingWrite = [&] { return ++writes, false; };
  EXPECT_EQ(questions.ask(terminal.terminal(), input, 20s, failingWrite), pc::TerminalAnswers{});
  EXPECT_EQ(questions.ask(terminal.terminal(), input, 20s, failingWrite), pc::TerminalAnswers{});
  EXPECT_EQ(writes, 1);
  // Nothing was read for them: what the terminal sent is left for the keys' reading.
  EXPECT_EQ(terminal.unread(), int(sizeof deviceAttributesWithSixel - 1));
}

TEST(TerminalQuestionsTest, TheAnswersToLaterQuestionsAreCountedForTheirWaiters) {
  Answers terminal;
  terminal.send(deviceAttributesWithSixel);
  TerminalQuestions questions;
  TerminalInputSoFar input;
  questions.ask(terminal.terminal(), input, 20s, [] { return true; });
  ASSERT_EQ(questions.deviceAttributesAnswers(), 1);
  EXPECT_FALSE(questions.answersOutstanding());
  // The picture's thread asks twice and waits for the first answer beyond the first.
  questions.questionAsked();
  questions.questionAsked();
  EXPECT_TRUE(questions.answersOutstanding());
  std::atomic<int> abandon{0};
  auto waiter = waitBeyond(questions, 1, abandon);
  terminal.send("\x1b[?62c");
  ASSERT_TRUE(questions.readAnswersBefore(terminal.terminal(), input, TerminalQuestions::Clock::now() + 20s));
  questions.noteAnswers();
  ASSERT_EQ(waiter.wait_for(20s), std::future_status::ready) << "the waiter was not woken";
  EXPECT_TRUE(waiter.get());
  EXPECT_EQ(questions.deviceAttributesAnswers(), 2);
  EXPECT_TRUE(questions.answersOutstanding());
  terminal.send("\x1b[?62c");
  ASSERT_TRUE(questions.readAnswersBefore(terminal.terminal(), input, TerminalQuestions::Clock::now() + 20s));
  questions.noteAnswers();
  EXPECT_FALSE(questions.answersOutstanding());
}

TEST(TerminalQuestionsTest, AnAbandonedWaitEndsWithoutAnAnswer) {
  TerminalQuestions questions;
  std::atomic<int> abandon{0};
  auto waiter = waitBeyond(questions, 0, abandon);
  abandon = 1;
  questions.wakeAnswerWaiters();
  ASSERT_EQ(waiter.wait_for(20s), std::future_status::ready) << "the waiter was not woken";
  EXPECT_FALSE(waiter.get());
}

}  // namespace
