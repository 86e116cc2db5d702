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

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

#include <optional>

#include "Host.hpp"
#include "host/Script.hpp"

namespace pc {

class HeadlessHost : public Host {
 public:
  static constexpr uint64_t overrunUs = 10'000'000;
  static constexpr std::chrono::seconds overrunRealTime{2};
  // Once the script has run out, the real clock is read every so many microseconds of
  // virtual time (a thousand polls), so a busy demo pays for it almost nothing.
  static constexpr uint64_t realTimeCheckUs = 1000;

  HeadlessHost(Script script, std::string scriptName, std::filesystem::path outputFolder);

  // Puts the setup commands and the commands at time 0 into effect on the machine.
  void start();
  // Writes the snapshot `exit` with the demo's exit status; false if it could not.
  bool finish(int exitStatus);

  // The demo's busiest call: one comparison unless a command is due or the run overran.
  void pollInput() override {
    if (clockUs_ >= nextEventUs_) handleEvents();
    clockUs_ += 1;
  }
  void waitForInput() override;
  void delay(uint16_t milliseconds) override;

  uint64_t clockUs() const { return clockUs_; }

 private:
  void handleEvents();
  void runDueCommands();
  void run(const TimedCommand& command);
  void stopIfOverrun();
  [[noreturn]] void stop(const std::string& why, int exitStatus);

  Script script_;
  std::string scriptName_;
  std::filesystem::path outputFolder_;
  size_t next_ = 0;
  uint64_t clockUs_ = 0;
  // The time of the next command, or once they have all run, of the next look at the
  // real clock or the first microsecond past the overrun.
  uint64_t nextEventUs_ = 0;
  std::optional<std::chrono::steady_clock::time_point> ranOutAt_;
};

}  // namespace pc
