// Fuzz target of a live run and its replay of a saved run: the call protocol of every
// live host (LiveCalls) over the live run (LiveRun) and its log (RunLog), driven in
// process by a stand-in demo and a host of this file's own on a clock of its own, as
// tests/hosts/runs/LiveCallsTest.cpp drives them.
//
// The input is the script of a saved run up to the first NUL byte (an empty one: no
// replay; one that does not read: the run goes on without it), then a stream of
// choices (FuzzInput): the demo's command line (the program's name and up to three
// arguments, any bytes), then the demo's steps, a byte each and its operands:
//
//   0 poll once (keyPending)          1 spin: up to 64 polls, the lent ones spent first
//   2 delay                           3 readKey: its poll, then the wait for a key
//   4 flushKeys                       5 draw into video memory
//   6 set a colour of the DAC         7 set mode 13h or 03h
//   8 the user types a key            9 the user moves, attaches or clicks a stick
//   10 the user pauses or goes on     11 the demo works a while (the host's clock moves)
//   12 the cost of a call, frames     13 the user saves the run so far
//   14 the user closes the window, or a signal ends the run
//   15 the demo ends with a status
//
// What the user does arrives at the host's clock's time given, and is taken in where a
// host takes input in (attend, a rest while paused). The host's rests move its clock;
// a wait for a key is answered by the user after a few rests, a pause ends after a few,
// and after a bounded number of rests in all the user closes the window, so every run
// ends. Its checks:
// - the virtual clock never goes back, and the demo's calls and the host's are bounded;
// - a run stopped with wentAnotherWayStatus finishes with it and was told exactly one
//   "went another way" line, naming a `verify` or `picture` line of the replay and its
//   hash; otherwise the run finishes with the demo's status (or the stop's), or went
//   another way at its end, told likewise once; a replay whose checks all held says
//   "the replay held all N checks", N its `verify` and `picture` lines, as its last
//   word or the one before the hand-over, and one that the host stopped (the window
//   closed, a signal) before it ran out tells nothing;
// - the run saved at its end, and whenever the user saves it midway, reads back with
//   parseScript: `exact`, `novga` when the replay had it, every input line the log
//   holds, each at a time within the call of the demo that handed it over (so their
//   times never go back), then the state in a `verify`, the last picture in a
//   `picture` and an `end` where the run was stopped.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "fuzz/FuzzCheck.hpp"
#include "fuzz/FuzzInput.hpp"
#include "hosts/common/StateHash.hpp"
#include "hosts/runs/LiveCalls.hpp"
#include "hosts/runs/Script.hpp"
#include "machine/KeyNames.hpp"
#include "machine/Machine.hpp"
#include "platform/Host.hpp"

namespace {

using namespace std::chrono_literals;
using pc::LiveCalls;
using pc::LiveHost;
using TimePoint = LiveHost::TimePoint;
using Duration = pc::Pacing::Duration;

constexpr int maxSteps = 256;
constexpr int mostPollsOfASpin = 64;
constexpr uint64_t maxDemoCalls = uint64_t(maxSteps) * mostPollsOfASpin + 1;
// A delay of 65 s woken for frames every 16 ms makes 4096 sleeps.
constexpr uint64_t maxHostCalls = 4'000'000;
constexpr int mostRests = 1000;        // in all; then the user closes the window
constexpr int restsBeforeAnswer = 16;  // of a wait for a key, before the user types one
constexpr int mostRestsOfAPause = 8;   // then the user goes on
constexpr const char* replayName = "replay.script";
constexpr const char* savedName = "fuzz.script";
constexpr const char* wentAnotherWay = ": the run went another way (";

// The time from now at which what the user does arrives: up to 0.65 s.
Duration arrivalDelay(FuzzInput& input) {
  uint64_t b = input.byte();
  return std::chrono::microseconds(b * b * 10);
}

struct Arrival {
  enum class Kind { key, stick, pause, save, close, signal };
  TimePoint at;
  Kind kind;
  pc::Keystroke key{};
  pc::Stick stick = pc::Stick::A;
  pc::StickReading reading{};
  int signalNumber = 0;
};

// What is checked of a script that a run is saved as.
void checkSaved(const std::string& script, const pc::RunLog::Ending& ending, size_t inputLines, bool noVga,
                const std::vector<std::pair<uint64_t, uint64_t>>* lineWindows);

class FuzzHost : public LiveHost {
 public:
  TimePoint now{std::chrono::seconds(100)};
  Duration callCost{};       // the real time each call of the demo takes
  bool showsFrames = false;  // a delay wakes for frames
  std::vector<std::string> told;
  LiveCalls* calls = nullptr;
  bool replayNoVga = false;

  void arrive(const Arrival& arrival) {
    auto at = std::upper_bound(arrivals_.begin(), arrivals_.end(), arrival.at,
                               [](TimePoint time, const Arrival& other) { return time < other.at; });
    arrivals_.insert(at, arrival);
  }
  void togglePause() {
    restsPaused_ = 0;
    calls->setPaused(!calls->paused());
  }
  // The virtual clock seen now: never earlier than before.
  void seeClock() {
    FUZZ_CHECK(++hostCalls_ <= maxHostCalls);
    uint64_t nowUs = calls->run().nowUs();
    FUZZ_CHECK(nowUs >= lastUs_);
    lastUs_ = nowUs;
  }

  void callBegins(Call) override {
    FUZZ_CHECK(++demoCalls_ <= maxDemoCalls);
    restsInWait_ = 0;
    seeClock();
  }
  void attend(TimePoint, TimePoint, bool) override {
    seeClock();
    now += callCost;
    deliver();
  }
  void restAtPoll(TimePoint at) override {
    rest();
    sleepUntil(at + pc::Pacing::idlePollSleep);
    deliver();
  }
  bool restInWait(TimePoint at, bool replaying) override {
    rest();
    // A person answers a wait for a key, once the replay has handed the demo over.
    if (!replaying && ++restsInWait_ >= restsBeforeAnswer && arrivals_.empty()) {
      arrive({now, Arrival::Kind::key, pc::Keystroke{'\r', 0x1C}});
    }
    return sleepUntil(at + pc::Pacing::waitStep);
  }
  TimePoint wakeInDelay(TimePoint at, TimePoint deadline) override {
    return showsFrames ? std::min(deadline, at + 16ms) : deadline;
  }
  bool sleepUntil(TimePoint wakeAt) override {
    seeClock();
    bool woken = !arrivals_.empty() && arrivals_.front().at < wakeAt;
    if (woken) wakeAt = arrivals_.front().at;
    now = std::max(now, wakeAt);
    return woken;
  }
  bool sleepToDeadline(TimePoint deadline) override { return sleepUntil(deadline); }
  void restWhilePaused() override {
    rest();
    now += 10ms;
    deliver();
    if (calls->paused() && ++restsPaused_ >= mostRestsOfAPause) togglePause();
  }
  void tell(const std::string& message) override { told.push_back(message); }
  int pendingSignal() override { return signal_; }

 private:
  void rest() {
    seeClock();
    if (++rests_ > mostRests) calls->stop(0, "the window was closed");
  }
  // What has arrived by now is taken in.
  void deliver() {
    while (!arrivals_.empty() && arrivals_.front().at <= now) {
      Arrival arrival = arrivals_.front();
      arrivals_.erase(arrivals_.begin());
      switch (arrival.kind) {
        case Arrival::Kind::key: calls->run().keys().push(arrival.key.character, arrival.key.scanCode); break;
        case Arrival::Kind::stick: calls->run().stick(arrival.stick, arrival.reading); break;
        case Arrival::Kind::pause: togglePause(); break;
        case Arrival::Kind::save: {
          pc::RunLog::Ending ending = calls->ending(std::nullopt);
          checkSaved(calls->run().log().script(ending, savedName), ending, calls->run().log().inputLines(), replayNoVga,
                     nullptr);
          break;
        }
        case Arrival::Kind::close: calls->stop(0, "the window was closed"); break;
        case Arrival::Kind::signal: signal_ = arrival.signalNumber; break;
      }
    }
  }

  std::vector<Arrival> arrivals_;  // in time order
  uint64_t hostCalls_ = 0;
  uint64_t demoCalls_ = 0;
  uint64_t lastUs_ = 0;
  int rests_ = 0;
  int restsInWait_ = 0;
  int restsPaused_ = 0;
  int signal_ = 0;
};

// The demo: its calls as the services make them (platform/Keyboard.hpp), and the
// window of virtual time of each call, for the input lines it hands over.
class Demo {
 public:
  Demo(FuzzInput& input, LiveCalls& calls, FuzzHost& host, int32_t& lentPolls)
      : input_(input), calls_(calls), host_(host), lentPolls_(lentPolls) {}

  std::vector<std::pair<uint64_t, uint64_t>> lineWindows;  // of each input line of the log

  template <typename Function>
  void call(Function function) {
    uint64_t fromUs = calls_.run().nowUs();
    size_t lines = calls_.run().log().inputLines();
    auto note = [&] {
      lineWindows.resize(calls_.run().log().inputLines(), {fromUs, calls_.run().nowUs()});
      FUZZ_CHECK(lineWindows.size() >= lines);
    };
    try {
      function();
    } catch (const pc::RunStopped&) {
      note();
      throw;
    }
    note();
    // A lent poll finds no key: the services withdraw the loan while one waits.
    if (pc::machine().keyboard.pending()) lentPolls_ = 0;
    host_.seeClock();
  }

  bool keyPending() {
    if (lentPolls_ > 0) {
      --lentPolls_;
      return false;
    }
    call([&] { calls_.poll(); });
    return pc::machine().keyboard.pending();
  }
  void readKey() {
    call([&] { calls_.poll(); });
    if (!pc::machine().keyboard.pending()) call([&] { calls_.waitForKey(); });
    FUZZ_CHECK(pc::machine().keyboard.read() >= 0);
    if (pc::machine().keyboard.pending()) lentPolls_ = 0;
  }

  // Runs the demo's steps; its exit status.
  int run() {
    for (int step = 0; step < maxSteps && !input_.empty(); ++step) {
      pc::Machine& m = pc::machine();
      switch (input_.byte() % 16) {
        case 0: keyPending(); break;
        case 1: {
          int polls = 1 + input_.byte() % mostPollsOfASpin;
          for (int i = 0; i < polls && !keyPending(); ++i) {
          }
          break;
        }
        case 2: {
          uint8_t b = input_.byte();
          uint16_t milliseconds = b < 240 ? b : input_.word();
          call([&] { calls_.delay(milliseconds); });
          break;
        }
        case 3: readKey(); break;
        case 4:
          while (keyPending()) readKey();
          break;
        case 5: {
          uint16_t offset = input_.word();
          uint8_t value = input_.byte();
          int count = 1 + input_.byte() % 32;
          for (int i = 0; i < count; ++i) m.vga.videoWindow[uint16_t(offset + i)] = value;
          break;
        }
        case 6:
          m.vga.dac.setWriteIndex(input_.byte());
          for (int i = 0; i < 3; ++i) m.vga.dac.writeData(input_.byte());
          break;
        case 7: m.vga.setMode(input_.byte() % 2 == 0 ? pc::graphicsMode : pc::textMode, false); break;
        case 8: typeKey(); break;
        case 9: moveStick(); break;
        case 10:
          // Pause pressed while the demo works, or arriving in a call.
          if (input_.byte() % 2 == 0) {
            host_.togglePause();
          } else {
            host_.arrive({host_.now + arrivalDelay(input_), Arrival::Kind::pause});
          }
          break;
        case 11: host_.now += arrivalDelay(input_); break;
        case 12: {
          uint8_t b = input_.byte();
          host_.callCost = std::chrono::microseconds((b >> 1) * 10);
          host_.showsFrames = (b & 1) != 0;
          break;
        }
        case 13: host_.arrive({host_.now + arrivalDelay(input_), Arrival::Kind::save}); break;
        case 14: {
          uint8_t b = input_.byte();
          Arrival ending{host_.now + arrivalDelay(input_), Arrival::Kind::close};
          if (b % 2 != 0) {
            ending.kind = Arrival::Kind::signal;
            ending.signalNumber = 1 + (b >> 1) % 31;
          }
          host_.arrive(ending);
          break;
        }
        case 15: {
          int status = input_.byte();
          return status == pc::wentAnotherWayStatus ? 0 : status;
        }
      }
      host_.seeClock();
    }
    return 0;
  }

 private:
  void typeKey() {
    static const char* const names[] = {"a",         "z",  "1",    "#",    "space", "enter", "esc", "tab",
                                        "backspace", "up", "down", "left", "right", "f1",    "f12", "del"};
    uint8_t b = input_.byte();
    pc::Keystroke key;
    if (b < 128) {
      key = *pc::keystrokeByName(names[b % std::size(names)]);
    } else {
      key = {input_.byte(), input_.byte()};
      if (key.character == 0 && key.scanCode == 0) return;  // no key gives none at all
    }
    host_.arrive({host_.now + arrivalDelay(input_), Arrival::Kind::key, key});
  }
  void moveStick() {
    uint8_t b = input_.byte();
    Arrival arrival{host_.now + arrivalDelay(input_), Arrival::Kind::stick};
    arrival.stick = (b & 8) != 0 ? pc::Stick::B : pc::Stick::A;
    arrival.reading.attached = (b & 1) != 0;
    arrival.reading.button1 = (b & 2) != 0;
    arrival.reading.button2 = (b & 4) != 0;
    arrival.reading.x = input_.word() / 65535.0;
    arrival.reading.y = input_.word() / 65535.0;
    host_.arrive(arrival);
  }

  FuzzInput& input_;
  LiveCalls& calls_;
  FuzzHost& host_;
  int32_t& lentPolls_;
};

// The words of a script's line as the reader splits them, up to a comment.
std::vector<std::string> wordsOf(const std::string& line) {
  std::vector<std::string> words;
  size_t at = 0;
  auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  for (;;) {
    while (at < line.size() && space(line[at])) ++at;
    if (at == line.size() || line[at] == '#') return words;
    size_t end = at;
    while (end < line.size() && !space(line[end])) ++end;
    words.push_back(line.substr(at, end - at));
    at = end;
  }
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    size_t end = std::min(text.find('\n', at), text.size());
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

std::optional<uint64_t> hexNumber(const std::string& text) {
  if (text.empty() || text.size() > 16) return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    int digit = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : -1;
    if (digit < 0) return std::nullopt;
    value = value << 4 | uint64_t(digit);
  }
  return value;
}

// A "went another way" line: the replay's line it names is a `verify` or a `picture`
// of the hash it expected, and what it found is another (at the end of the run: the
// state or the last picture then).
void checkWentAnotherWay(const std::string& message, const std::vector<std::string>& replayLines, bool atTheEnd) {
  std::string prefix = std::string(replayName) + ":";
  FUZZ_CHECK(message.rfind(prefix, 0) == 0);
  size_t colon = message.find(':', prefix.size());
  FUZZ_CHECK(colon != std::string::npos && colon > prefix.size() && colon - prefix.size() <= 9);
  size_t line = 0;
  for (size_t at = prefix.size(); at < colon; ++at) {
    FUZZ_CHECK(message[at] >= '0' && message[at] <= '9');
    line = line * 10 + size_t(message[at] - '0');
  }
  FUZZ_CHECK(line >= 1 && line <= replayLines.size());
  std::vector<std::string> words = wordsOf(replayLines[line - 1]);
  FUZZ_CHECK(words.size() == 2 && (words[0] == "verify" || words[0] == "picture"));
  std::string found = message.substr(colon);
  FUZZ_CHECK(found.rfind(wentAnotherWay, 0) == 0);
  found.erase(0, std::string(wentAnotherWay).size());
  std::string expected = ", expected " + std::string(16, '?') + ")";
  FUZZ_CHECK(found.size() > expected.size());
  std::string expectedHash = found.substr(found.size() - 17, 16);
  FUZZ_CHECK(found.substr(found.size() - expected.size(), 11) == ", expected " && found.back() == ')');
  FUZZ_CHECK(hexNumber(words[1]) == hexNumber(expectedHash));
  found.erase(found.size() - expected.size());
  std::optional<uint64_t> now;
  if (words[0] == "verify") {
    FUZZ_CHECK(found.size() == 22 && found.rfind("state ", 0) == 0);
    now = hexNumber(found.substr(6));
    FUZZ_CHECK(now && now != hexNumber(expectedHash));
    if (atTheEnd) FUZZ_CHECK(now == pc::stateHash(pc::machine()));
  } else {
    if (found != "no picture left") {
      FUZZ_CHECK(found.size() == 29 && found.rfind("last picture ", 0) == 0);
      now = hexNumber(found.substr(13));
      FUZZ_CHECK(now && now != hexNumber(expectedHash));
    }
    if (atTheEnd) FUZZ_CHECK(now == pc::lastPictureHash(pc::machine()));
  }
}

void checkSaved(const std::string& script, const pc::RunLog::Ending& ending, size_t inputLines, bool noVga,
                const std::vector<std::pair<uint64_t, uint64_t>>* lineWindows) {
  auto parsed = pc::parseScript(script);
  if (auto* error = std::get_if<pc::ScriptError>(&parsed)) {
    std::vector<std::string> lines = linesOf(script);
    std::fprintf(stderr, "the run saved does not read back: line %d: %s\n", error->line, error->message.c_str());
    if (error->line >= 1 && size_t(error->line) <= lines.size()) {
      std::fprintf(stderr, "the line: %s\n", pc::quotedForMessage(lines[size_t(error->line - 1)]).c_str());
    }
    FUZZ_CHECK(!"a run's script reads back");
  }
  const pc::Script& saved = std::get<pc::Script>(parsed);
  FUZZ_CHECK(saved.setup.exact);
  FUZZ_CHECK(saved.setup.noVga == noVga);
  std::vector<const pc::TimedCommand*> inputs;
  for (const pc::TimedCommand& command : saved.commands) {
    if (command.isInput()) inputs.push_back(&command);
  }
  // Every line the log holds, each once.
  FUZZ_CHECK(inputs.size() == inputLines);
  uint64_t timeUs = 0;
  for (size_t i = 0; i < inputs.size(); ++i) {
    FUZZ_CHECK(inputs[i]->timeUs >= timeUs);
    timeUs = inputs[i]->timeUs;
    FUZZ_CHECK(timeUs <= ending.clockUs);
    if (lineWindows) {
      // At a time of the call that handed it over.
      FUZZ_CHECK(i < lineWindows->size());
      FUZZ_CHECK(timeUs >= (*lineWindows)[i].first && timeUs <= (*lineWindows)[i].second);
    }
  }
  // The end: the state then and the last picture, past the demo's last call unless
  // the run was stopped there, where an `end` follows.
  size_t endLines = 1 + (ending.lastPicture ? 1 : 0) + (ending.endedByUser ? 1 : 0);
  FUZZ_CHECK(saved.commands.size() >= endLines);
  auto end = saved.commands.end() - ptrdiff_t(endLines);
  uint64_t endUs = ending.clockUs + (ending.exitStatus && !ending.endedByUser ? 1 : 0);
  for (auto command = end; command != saved.commands.end(); ++command) FUZZ_CHECK(command->timeUs == endUs);
  const auto* verify = std::get_if<pc::VerifyCommand>(&end->action);
  FUZZ_CHECK(verify != nullptr && verify->stateHash == ending.stateHash);
  if (ending.lastPicture) {
    const auto* picture = std::get_if<pc::PictureCommand>(&(++end)->action);
    FUZZ_CHECK(picture != nullptr && picture->pictureHash == *ending.lastPicture);
  }
  if (ending.endedByUser) {
    const auto* endCommand = std::get_if<pc::EndCommand>(&(++end)->action);
    FUZZ_CHECK(endCommand != nullptr && ending.exitStatus && endCommand->exitStatus == *ending.exitStatus);
  }
}

// The demo's command line: its program and up to three arguments, any bytes.
std::vector<std::string> commandOf(FuzzInput& input) {
  std::vector<std::string> command{input.bytes(15)};
  if (command[0].empty()) command[0] = "ball";
  for (int arguments = input.byte() % 4; arguments > 0; --arguments) command.push_back(input.bytes(15));
  return command;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t* nul = std::find(data, data + size, uint8_t(0));
  std::string text(reinterpret_cast<const char*>(data), size_t(nul - data));
  FuzzInput input(nul == data + size ? nul : nul + 1, size_t(data + size - (nul == data + size ? nul : nul + 1)));

  pc::resetMachine();
  FuzzHost host;
  int32_t lentPolls = 0;
  LiveCalls calls(pc::machine(), host, lentPolls, commandOf(input), [&host] { return host.now; });
  host.calls = &calls;

  // The replay, if its script reads; its checks (`verify` and `picture` lines) counted
  // as a person would.
  bool replayLoaded = false;
  size_t checks = 0;
  std::vector<std::string> replayLines = linesOf(text);
  if (!text.empty()) {
    std::string error;
    replayLoaded = calls.run().loadReplayText(text, replayName, error);
    if (replayLoaded) {
      host.replayNoVga = std::get<pc::Script>(pc::parseScript(text)).setup.noVga;
      for (const std::string& line : replayLines) {
        std::vector<std::string> words = wordsOf(line);
        if (!words.empty() && (words[0] == "verify" || words[0] == "picture")) ++checks;
      }
    } else {
      FUZZ_CHECK(error.rfind(std::string(replayName) + ":", 0) == 0);
    }
  }

  // As runDemo runs a demo.
  Demo demo(input, calls, host, lentPolls);
  int status = 0;
  std::optional<int> stopped;
  try {
    demo.call([&] { calls.start(); });
    status = demo.run();
  } catch (const pc::RunStopped& stop) {
    stopped = stop.exitStatus;
    status = stop.exitStatus;
  }
  uint64_t beforeFinishUs = calls.run().nowUs();
  size_t linesBeforeFinish = calls.run().log().inputLines();
  int finished = calls.finish(status);
  FUZZ_CHECK(calls.run().nowUs() >= beforeFinishUs);
  FUZZ_CHECK(calls.run().log().inputLines() == linesBeforeFinish);

  auto count = [&](auto&& matches) { return size_t(std::count_if(host.told.begin(), host.told.end(), matches)); };
  size_t wentOtherWays = count([](const std::string& line) { return line.find(wentAnotherWay) != std::string::npos; });
  size_t held = count([&](const std::string& line) { return line == pc::replayHeldMessage(checks); });
  // A replay that ran out with every check held said so and handed the demo over.
  bool handedOver = host.told.size() >= 2 && host.told.back() == pc::replayEndedMessage &&
                    host.told[host.told.size() - 2] == pc::replayHeldMessage(checks);
  FUZZ_CHECK(calls.replayHeld() == (handedOver ? std::optional<size_t>(checks) : std::nullopt));
  bool stoppedByHost = stopped && *stopped != pc::wentAnotherWayStatus;
  if (stopped == pc::wentAnotherWayStatus || finished == pc::wentAnotherWayStatus) {
    FUZZ_CHECK(replayLoaded && !stoppedByHost);
    FUZZ_CHECK(finished == pc::wentAnotherWayStatus);
    FUZZ_CHECK(wentOtherWays == 1 && held == 0);
    checkWentAnotherWay(host.told.back(), replayLines, !stopped);
  } else {
    FUZZ_CHECK(finished == status);
    FUZZ_CHECK(wentOtherWays == 0);
    if (!replayLoaded) {
      FUZZ_CHECK(host.told.empty());
    } else if (stoppedByHost) {
      // Stopped before the replay ran out, nothing of it is told past the stop.
      FUZZ_CHECK(held == 0 ? host.told.empty() : held == 1 && handedOver);
    } else {
      FUZZ_CHECK(held == 1);
      FUZZ_CHECK(handedOver || host.told.back() == pc::replayHeldMessage(checks));
    }
  }

  pc::RunLog::Ending ending = calls.ending(finished);
  FUZZ_CHECK(ending.endedByUser == stopped.has_value());
  checkSaved(calls.run().log().script(ending, savedName), ending, calls.run().log().inputLines(), host.replayNoVga,
             &demo.lineWindows);
  return 0;
}
