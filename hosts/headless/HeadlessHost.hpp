#pragma once
// The headless host: runs a demo from a script on a virtual clock, with no screen and
// no terminal input, writing snapshots into an output folder.
//
// The clock starts at 0. delayMs(n) moves it by n ms; every keyboard poll and every
// readKey moves it by 1 us; a readKey with no key queued jumps it to the next `key` of
// the script. A timed command runs at the first poll, readKey or delay at or after its
// time. Once the script has run out, a demo that still runs 10 s of virtual time or
// 2 s of real time later, whichever comes first, or that waits for a key that will
// never come, is stopped with status 124.
//
// A `verify` whose hash does not match ends the run at once with "FILE:LINE: the run
// went another way (state ..., expected ...)" and wentAnotherWayStatus; so does an input
// of an `exact` script that meets no call at its time. Only that first divergence is
// told: nothing is checked after it. A `verify` still ahead when the demo ends is
// checked against the state at the end.
//
// A recording (`record` ... `stop`) sees the screen at every delay and every wait for a
// key as it begins, and while the demo polls, at least every recordingPollUs of virtual
// time; it is finished when the demo ends, however it ends.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "hosts/recording/Recording.hpp"
#include "hosts/runs/Script.hpp"
#include "hosts/runs/VirtualClock.hpp"
#include "platform/Host.hpp"

namespace pc {

class HeadlessHost : public Host {
 public:
  static constexpr uint64_t overrunUs = 10'000'000;
  static constexpr std::chrono::seconds overrunRealTime{2};
  // Once the script has run out, the real clock is read every so many microseconds of
  // virtual time (a thousand polls), so a busy demo pays for it almost nothing.
  static constexpr uint64_t realTimeCheckUs = 1000;
  static constexpr uint64_t recordingPollUs = ScreenRecorder::virtualLookIntervalUs;
  // The status of a run whose snapshot or recording could not be written.
  static constexpr int filesNotWrittenStatus = 2;

  HeadlessHost(Machine& machine, Script script, std::string scriptName, std::filesystem::path outputFolder);
  ~HeadlessHost() override;

  // Puts the setup commands and the commands at time 0 into effect on the machine.
  void start() override;
  // Finishes a recording still open and writes the snapshot `exit` with the demo's exit
  // status; status 2 if it could not. A run stopped by a signal ends by that signal here.
  int finish(int exitStatus) override;

  // While no key waits, the polls before the next command is due are lent to
  // keyPending, so this runs only when one is due (or the run overran), when a loan of
  // polls ran out, or while a key waits.
  void pollInput() override {
    countLentPolls();
    if (clock_.nowUs() >= nextEventUs_) handleEvents();
    clock_.poll();
    lendPolls();
  }
  void waitForInput() override;
  void delay(uint16_t milliseconds) override;

  // The virtual clock, the polls that keyPending answered alone included (while this is
  // the installed host; finish settles them for good).
  uint64_t clockUs() const { return clock_.nowUs() + uint64_t(pollsLentAtCall_ - lentPolls); }
  // The keyboard polls so far (keyPending and readKey), for measurements per pass of
  // a demo's loop.
  uint64_t polls() const { return clock_.polls() + uint64_t(pollsLentAtCall_ - lentPolls); }

 private:
  void handleEvents();
  void runDueCommands();
  void observeScreen();
  void planNextEvent();
  bool finishRecording(std::string& error);
  void run(const TimedCommand& command);
  void stopIfOverrun();
  [[noreturn]] void stop(const std::string& why, int exitStatus);
  // Whether a check (`verify`, `picture`) holds; if not, says so ("FILE:LINE: the run
  // went another way ...", failedCheck).
  bool holds(const TimedCommand& command);
  // The `verify` and `picture` lines that the clock has not reached, checked at the end.
  bool verifiedAtEnd();
  // Each poll moves the clock by 1 us: the polls that keyPending made of the loan
  // are counted into the clock, and the polls until the next command is due lent.
  void countLentPolls() {
    clock_.poll(uint64_t(pollsLentAtCall_ - lentPolls));
    pollsLentAtCall_ = lentPolls = 0;
  }
  void lendPolls();

  Machine& machine_;
  Script script_;
  std::string scriptName_;
  std::filesystem::path outputFolder_;
  std::unique_ptr<Recording> recording_;
  uint64_t nextObservationUs_ = 0;
  size_t next_ = 0;
  VirtualClock clock_;
  // The time of the next command or, while recording, of the next look at the screen;
  // once the commands have all run, of the next look at the real clock or the first
  // microsecond past the overrun.
  uint64_t nextEventUs_ = 0;
  std::optional<std::chrono::steady_clock::time_point> ranOutAt_;
  int32_t pollsLentAtCall_ = 0;
  bool wentAnotherWay_ = false;  // told, and the run stopped: nothing more is checked
};

}  // namespace pc
