#pragma once
// The host of a demo run by a person, on the devices it is given (LiveDevices: the
// desktop's window, terminal and controllers, DesktopDevices), with the call protocol
// of every live host (hosts/runs/LiveCalls.hpp). What is its own is how it waits and
// shows, on the steady clock as Pacing decides, on the demo's own thread:
//
// - While the demo polls, input is taken in at most once a millisecond; between times
//   keyPending is answered from the machine's buffer alone, and the clock itself is
//   read only every so many polls (the stride adapts so that it is read a few times a
//   millisecond), so a demo that spins keeps its speed.
// - The screen is shown at the display's rate (in the terminal at most 30 frames a
//   second, PCSIM_TERMINAL_FPS), only when it has changed, on the one PictureOutput
//   the devices choose for its mode.
// - A delay sleeps to its deadline, waking early only to show a frame that the demo
//   drew before it and to keep the window alive; it draws no frame it has no time left
//   for, and it aims its last sleep early by the lateness that the system's timers have
//   shown, finishing on the clock.
// - A waiting demo sleeps a few milliseconds at a time, or until a key or a window
//   event arrives, so a wait for a key costs no core. Where no key can ever arrive (no
//   window, no terminal, standard input at its end), such a wait ends the run with a
//   message and status 124 instead of lasting forever.
// - Closing the window ends the run at once with status 0 (the user's choice to end).
// - Where no terminal shows the text screen, the window opens as the run starts
//   (LiveDevices::openTextWindow), so that a text demo started from a desktop's
//   launcher is seen and gets keys and the mouse as its stick from its first call.
//   A text demo there (one that never asked for mode 13h) that ends by itself before any
//   key was typed (joysnap, joypots; not a replay) leaves
//   its window open on its last screen, endedMessage over it, so that what it told is
//   seen.
// - The hotkeys do what HotkeyActions says. While the inspector is shown, it is handed
//   what the inspector sees once a frame, when that has changed (the pointer moved, the
//   demo made a change), so that at rest it costs a look and no drawing.
// - PCSIM_SPEED starts the run at a speed (hosts/runs/Speed.hpp), or paused before the
//   demo's first change of the screen.
// - PCSIM_SAVE_RUN names a file that the whole run is saved to when it ends, however it
//   ends (the demo's end, the window closed, an ending signal, a lost display: signals
//   are then held until it is written, DeferredSignals); PCSIM_REPLAY names a saved run
//   that is played first, at the live pace, before the demo is the user's.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hosts/common/DeferredSignals.hpp"
#include "hosts/common/ScreenCopy.hpp"
#include "hosts/interactive/HotkeyActions.hpp"
#include "hosts/inspector/Inspection.hpp"
#include "hosts/interactive/LiveDevices.hpp"
#include "hosts/runs/LiveCalls.hpp"
#include "platform/Host.hpp"

namespace pc {

// "joysnap ended with status 0: any key closes the window"
inline std::string endedMessage(const std::string& demoName, int exitStatus) {
  return demoName + " ended with status " + std::to_string(exitStatus) + ": any key closes the window";
}

class InteractiveHost : public Host, private LiveHost {
 public:
  static constexpr int windowClosedStatus = 0;
  // A demo that waits for a key where none can ever arrive (no window, no terminal,
  // standard input at its end) ends with the status of a run that timed out.
  static constexpr int noKeysStatus = 124;

  // The files of a run: the one it is saved to at its end, the saved run it replays
  // first (empty: none).
  struct RunFiles {
    std::string saveTo;
    std::string replay;
  };

  // lentPolls is the services' count of polls lent to keyPending (platform/Host.hpp).
  // command: the demo's command line, which a saved run names for its replay.
  InteractiveHost(Machine& machine, int32_t& lentPolls, std::string demoName, std::vector<std::string> command,
                  RunFiles files, std::unique_ptr<LiveDevices> devices);
  ~InteractiveHost() override;

  // The speed the run starts at (PCSIM_SPEED), or paused before the first change.
  void setStartSpeed(StartSpeed start) { startSpeed_ = start; }
  // Puts a replay's setup into effect, and the input that arrived before the demo.
  void start() override;
  void pollInput() override { calls_.poll(); }
  void waitForInput() override { calls_.waitForKey(); }
  void delay(uint16_t milliseconds) override { calls_.delay(milliseconds); }
  bool openGraphics() override;

  // The run has ended: the run saved where asked, a recording finished, the window
  // closed, the terminal given back, and the text screen left where it stays visible
  // (as plain lines after the shell's own output).
  int finish(int exitStatus) override;

  // The connection to the display is lost: what must not be lost is finished (the
  // recording, the saved run); the lines that tell what became of it.
  std::string finishBeforeLosingDisplay();

 private:
  // LiveHost: how this host waits and shows at the demo's calls.
  void callBegins(Call call) override;
  void attend(TimePoint now, TimePoint deadline, bool inputWaiting) override;
  void restAtPoll(TimePoint now) override;
  bool restInWait(TimePoint now, bool replaying) override;
  TimePoint wakeInDelay(TimePoint now, TimePoint deadline) override;
  bool sleepUntil(TimePoint wakeAt) override;
  bool sleepToDeadline(TimePoint deadline) override;
  void restWhilePaused() override;
  void tell(const std::string& message) override { actions_.tell(message); }
  void runChanged() override { actions_.showTitle(); }
  int pendingSignal() override { return DeferredSignals::pending(); }
  void changeShown(const Change& change) override;

  void takeInput(TimePoint now);
  // Joystick A and B, as the devices read them, to the run.
  void applySticks();
  void refreshScreen(TimePoint now);
  // The inspector shown what it sees, once a frame, while it is shown.
  void inspect(TimePoint now);
  // Whether the place the screen goes must be drawn again in full.
  bool outputNeedsRedraw();
  // Whether the screen may show something that has not been shown yet.
  bool framePending() { return demoRanSinceRefresh_ || outputNeedsRedraw(); }
  bool shownMatches() const { return shown_ && showsWithCursor(machine_, *shown_); }
  void stopIfNoKeyCanArrive();
  // The window opened for the text screen stays on the demo's last screen until a key,
  // Ctrl+F4, closing it or an ending signal.
  void holdUntilTheUserCloses(int exitStatus);
  // The whole run saved to files_.saveTo, with its end; what became of it.
  std::string saveWholeRun(const RunLog::Ending& ending);

  Machine& machine_;
  std::string demoName_;
  RunFiles files_;
  std::unique_ptr<LiveDevices> devices_;
  std::unique_ptr<DeferredSignals> heldSignals_;
  LiveCalls calls_;
  HotkeyActions actions_;
  uint64_t demoTurns_ = 0;  // calls of the demo into the host that reach it
  bool demoRanSinceRefresh_ = true;
  std::optional<ScreenCopy> shown_;  // the screen as last shown
  bool runSaved_ = false;
  bool changeShownWhilePaused_ = false;  // a step showed a change
  int titledReplayLine_ = 0;             // the replay's line the title says
  StartSpeed startSpeed_;
  Inspector inspector_;
  std::optional<Inspection> inspected_;  // what the inspector last showed
  TimePoint nextInspection_{};
  bool textWindowAtStart_ = false;
  bool keyTyped_ = false;  // in the whole run
  bool graphicsAsked_ = false;
};

}  // namespace pc
