#pragma once
// The call protocol of a live run, for every live host (the window and the terminal,
// the browser's page): what happens at each call of the demo that reaches the host (a
// keyboard poll, a wait for a key, a delay), on the headless clock's rules (LiveRun)
// beside the steady clock (Pacing). The rules are here, once; a host supplies only how
// it waits, what it shows and where its input comes from (LiveHost).
//
// - A call begins: the polls lent to keyPending since the last call are counted into
//   the virtual clock, an ending signal noted meanwhile stops the run, a pause holds
//   the demo here (Pause.hpp), and the replay's commands due run.
// - A poll: the host takes in input and shows frames as its pacing says. A demo whose
//   screen has stayed unchanged for a while (Pacing::idle), with no key waiting, no
//   input staged and no run replaying, is waiting, not working: the host rests until
//   input arrives or for a short while. A replay's clock is the demo's polls, so while
//   one plays the demo spins. Then the input staged is handed over (a demo handed
//   input counts as working), the poll moves the clock by 1 us, and the next polls are
//   lent to keyPending (platform/Host.hpp): none while a key waits or input is staged,
//   and none past the replay's next command, which must meet a call at its time, nor
//   past the time the host must meet one (LiveHost::nextCallDueUs).
// - A wait for a key follows readKey's poll, which was the call: the host rests until
//   input arrives, which reaches the demo at the virtual time waited, the time paused
//   not counted; a replay runs its commands meanwhile as their times come.
// - A delay hands over the input staged at its start, then sleeps to its running
//   deadline (Pause.hpp), waking early only for what the host shows; the virtual clock
//   moves by its length at its end, so that what the demo is handed during it reaches
//   it at the next call, and a run saved meanwhile ends at the delay's own call.
// - A replay tells what it comes to, once: the first `verify` that does not hold stops
//   the run with wentAnotherWayStatus; one that runs out with every check held says so
//   and hands the demo over; checks still ahead when the demo ends are made then.
// - On request, the host is handed each change the demo makes to video memory or the
//   DAC as it is made (machine/ChangeWatch.hpp), between one change and the next, so
//   that it can show it or count it. Off by default, when it costs a test of one flag
//   at each write.
// - Watching a technique work: slower than full speed (Speed.hpp), or paused and
//   stepped, the changes the demo made since its last call are held at the call
//   (HeldChanges.hpp) and shown one at a time, as ChangePace says or a step at a time;
//   slowed, its delays last as many times as long, and the time a key wait counts is
//   the real time waited divided alike. A step, while paused: the next single change,
//   or every change to the demo's next call; the demo runs to where it makes it, its
//   delays not waited. At max (replays only), delays are not waited and a key wait
//   reaches the replay's next command at once. None of it moves the virtual clock
//   otherwise than at full speed: a run saved slowed or stepped replays exactly.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hosts/common/Pacing.hpp"
#include "hosts/runs/ChangePace.hpp"
#include "hosts/runs/HeldChanges.hpp"
#include "hosts/runs/LiveRun.hpp"
#include "hosts/runs/Pause.hpp"
#include "hosts/runs/Speed.hpp"
#include "machine/ChangeWatch.hpp"
#include "machine/Machine.hpp"

namespace pc {

// What a live host supplies to the call protocol. Every function runs on the demo's
// thread, inside a call of the demo.
class LiveHost {
 public:
  using TimePoint = Pacing::TimePoint;
  enum class Call { poll, wait, delay };

  virtual ~LiveHost() = default;

  // A call of the demo reaches the host, before anything else is done at it.
  virtual void callBegins(Call call) { (void)call; }
  // Takes in input and shows what is due at now, drawing no frame that would run past
  // deadline (TimePoint::max() for none); inputWaiting: input is known to wait.
  virtual void attend(TimePoint now, TimePoint deadline, bool inputWaiting) = 0;
  // The demo polls and is waiting: rest until input arrives or for a short while.
  virtual void restAtPoll(TimePoint now) = 0;
  // A wait for a key goes on: rest until input arrives, or while a run replays for a
  // wait's step at most (Pacing::waitStep). True when input woke it.
  virtual bool restInWait(TimePoint now, bool replaying) = 0;
  // The time to wake during a delay before its deadline, for what the host shows;
  // the deadline itself when nothing is due before.
  virtual TimePoint wakeInDelay(TimePoint now, TimePoint deadline) = 0;
  // Sleeps until wakeAt or until input arrives; true when input woke it.
  virtual bool sleepUntil(TimePoint wakeAt) = 0;
  // Sleeps to a delay's deadline as closely as the host's timers allow; true when input
  // woke it.
  virtual bool sleepToDeadline(TimePoint deadline) = 0;
  // Paused: takes in input and keeps the display alive, then sleeps until input
  // arrives or a while has passed.
  virtual void restWhilePaused() = 0;
  // Something for the user of the run: a replay's progress.
  virtual void tell(const std::string& message) = 0;
  // What the host shows of the run has changed: paused or going on, a replay ended.
  virtual void runChanged() {}
  // An ending signal noted since the run started, or 0.
  virtual int pendingSignal() { return 0; }
  // The virtual time by which the host must meet a call of the demo (a recording's
  // next look at the screen, on the headless host's rules): no polls are lent past it.
  // UINT64_MAX for none.
  virtual uint64_t nextCallDueUs() const { return UINT64_MAX; }
  // The demo has just made this change, while the changes are watched
  // (LiveCalls::watchChanges). The page's host may not wait here: its build takes the
  // change watch's writer for one that never waits (hosts/browser/CMakeLists.txt).
  virtual void changeMade(const Change& change) { (void)change; }
  // A change held at a call (LiveCalls, HeldChanges.hpp) now stands in the machine, to
  // be shown.
  virtual void changeShown(const Change& change) { (void)change; }
  // Ends the run at once with exitStatus: by default by throwing RunStopped, which
  // runDemo catches (platform/Host.hpp). A host whose build cannot catch it ends the
  // run its own way and never returns.
  [[noreturn]] virtual void stopRun(int exitStatus);
};

// What a live host tells the user of a replay: it starts (name is what the messages call
// the script), it cannot be read (error says where), every check held, it has ended.
inline std::string replayStartsMessage(const std::string& name) {
  return "replaying " + name + " (then the demo is yours)";
}
inline std::string cannotReplayMessage(const std::string& error) { return "cannot replay " + error; }
inline std::string replayHeldMessage(size_t checks) {
  return "the replay held all " + std::to_string(checks) + " checks";
}
inline constexpr const char* replayEndedMessage = "the replay has ended: the demo is yours";

class LiveCalls {
 public:
  using TimePoint = Pacing::TimePoint;
  using Duration = Pacing::Duration;

  // lentPolls is the services' count of polls lent to keyPending (platform/Host.hpp);
  // command: the demo's command line, which a saved run names for its replay.
  LiveCalls(Machine& machine, LiveHost& host, int32_t& lentPolls, std::vector<std::string> command,
            Pacing::ClockReader clock = Pacing::Clock::now);
  ~LiveCalls();
  LiveCalls(const LiveCalls&) = delete;
  LiveCalls& operator=(const LiveCalls&) = delete;

  // The demo is about to start: the replay's setup and its commands of time 0, or the
  // input that arrived before the demo.
  void start();
  void poll();
  void waitForKey();
  void delay(uint16_t milliseconds);
  // The demo has ended: the polls lent since the last call counted, the replay's checks
  // still ahead made against the state now. The exit status to end with:
  // wentAnotherWayStatus when a check did not hold, else exitStatus.
  int finish(int exitStatus);

  // Ends the run at once with exitStatus, for the reason how ("the window was closed"),
  // which a saved run's last lines give.
  void stop(int exitStatus, const std::string& how);
  // Stops the run if an ending signal has been noted.
  void stopIfSignalled();

  // Hands the host each change the demo makes to video memory or the DAC, or no more.
  void watchChanges(bool on);

  bool paused() const { return pause_.on(); }
  // Pauses or goes on; true when that changed anything.
  bool setPaused(bool paused);

  Speed speed() const { return speed_; }
  // Goes on at speed (max only while a run replays; full otherwise); true when that
  // changed anything.
  bool setSpeed(Speed speed);
  // While paused: the next single change of the screen is made and shown, or every
  // change up to the demo's next call. False (nothing done) when not paused.
  enum class Step : uint8_t { none, change, call };
  bool step(Step step);
  // Pauses the run at the first call after which the demo has made a change of the
  // screen, before the change is shown: PCSIM_SPEED=paused.
  void pauseBeforeFirstChange();
  // Changes held at the call the demo is in, and how many of them are shown.
  const HeldChanges& held() const { return held_; }

  // What the changes watched have come to: the writes to video memory and the DAC
  // (those that left a byte as it was too), and the last change of the screen shown.
  struct Changes {
    uint64_t videoWrites = 0;
    uint64_t dacWrites = 0;
    std::optional<Change> last;
  };
  const Changes& changes() const { return changes_; }
  // Keeps the counts of the changes (and the last one) while on, for an inspector.
  void countChanges(bool on);

  // How the run's script ends now: at the time of the call in progress, with the
  // state's hash; exitStatus once the demo has ended.
  RunLog::Ending ending(std::optional<int> exitStatus);

  LiveRun& run() { return run_; }
  const LiveRun& run() const { return run_; }
  Pacing& pacing() { return pacing_; }
  const Pacing& pacing() const { return pacing_; }
  uint64_t delays() const { return delays_; }
  // The checks of a replay that ran out with every one held, once it has: what a host
  // shows of it from then on.
  std::optional<size_t> replayHeld() const { return replayHeld_; }

 private:
  // The polls that keyPending answered alone since the last call, counted.
  void countLentPolls();
  // A call begins: polls counted, a signal obeyed, the pause held, the replay's
  // commands due run.
  void beginCall();
  void holdWhilePaused();
  // Tells the user what the replay has come to, once; a check that did not hold stops
  // the run.
  void followReplay();
  // The input staged handed over at the end of a call; a demo handed input counts as
  // working.
  void endCall();
  void lendPolls();
  static void onChange(const Change& change, void* calls);
  // The watch on while anything needs it: the host, the counts, held changes.
  void updateWatch();
  bool holdingChanges() const { return speed_.holdsChanges() || pause_.on() || pauseAtFirstChange_; }
  // Holds the demo at its call: the changes it made since its last one shown as the
  // speed or the steps say, then held while paused (the staged keys dropped), unless
  // a step lets it run on.
  void holdAtCall();
  // Slowed: how long the demo ran since its last call.
  Duration ranSinceLastCall(TimePoint now) const { return now - lastCallEnded_; }
  void showNextHeld(TimePoint now);
  void callEnds() { lastCallEnded_ = pacing_.now(); }

  Machine& machine_;
  LiveHost& host_;
  int32_t& lentPolls_;           // the services' count, down to the polls not yet made
  int32_t pollsLentAtCall_ = 0;  // what the last call lent
  Pacing pacing_;
  LiveRun run_;
  Pause pause_;
  DelayDeadline deadline_;
  uint64_t delays_ = 0;
  Speed speed_;
  Step step_ = Step::none;
  HeldChanges held_;
  ChangePace pace_;
  bool paceRestarts_ = false;  // the speed changed while changes were held
  bool pauseAtFirstChange_ = false;
  TimePoint lastCallEnded_{};
  bool hostWatches_ = false;
  bool counting_ = false;
  Changes changes_;
  std::string stoppedBy_;  // how the host ended the run, if it did
  bool wentAnotherWay_ = false;
  std::optional<size_t> replayHeld_;
};

}  // namespace pc
