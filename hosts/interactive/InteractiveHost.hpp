#pragma once
// The host of a demo run by a person: the terminal it was started from as its console,
// a window once it asks for mode 13h (or, where no window can open, mode 13h drawn in
// the terminal; PCSIM_DISPLAY chooses, see DisplaySettings), and the computer's game
// controllers (or else the mouse, in the window or the terminal) as its joysticks.
// The screen goes to one PictureOutput at a time (the window, the terminal picture or
// the terminal's text), the input comes from InputSources (the terminal, the window's
// events); the host chooses among the joysticks' readings. Everything runs on the
// demo's own thread, from its keyboard polls, key waits and delays, on the steady
// clock, as Pacing decides:
//
// - While the demo polls, input (window events, typed bytes, controllers) is taken in
//   at most once a millisecond; between times keyPending is answered from the
//   machine's buffer alone, and the clock itself is read only every so many polls (the
//   stride adapts so that it is read a few times a millisecond), so a demo that spins
//   keeps its speed.
// - The screen is shown at the display's rate (in the terminal at most 30 frames a
//   second, PCSIM_TERMINAL_FPS), and only when it has changed.
// - A delay sleeps to its absolute deadline (running on from the last delay's), waking early only to show a frame that
//   the demo drew before it and to keep the window alive; it draws no frame it has no
//   time left for, and it aims its last sleep early by the lateness that the system's
//   timers have shown, finishing on the clock.
// - A demo that polls the keyboard while nothing on its screen has changed for a while
//   is waiting, not working: each poll then sleeps a few milliseconds, or until a key
//   or a window event arrives, so a wait for a key costs no core. Where no key can ever
//   arrive (no window, no terminal, standard input at its end), such a wait ends the
//   run with a message and status 124 instead of lasting forever.
// - Closing the window ends the run at once with status 0 (the user's choice to end).
// - The hotkeys (hosts/common/Hotkey.hpp) work in the window and the terminal alike.
//   Ctrl+Shift+F5 starts recording the screen into DEMO-N.gif in the current folder at
//   640x480 (numbered with the screenshots) and stops it again. The recorder sees the
//   screen as every delay and key wait begins and, while the demo polls, every
//   millisecond; the encoder runs on a thread of its own and never holds the demo up.
//   The recording takes its number when it finishes: the one it started with if that
//   is still free, or else the next free one. A recording still open when the run
//   ends, however it ends (an ending signal, a lost display), is finished; every
//   100 MB it has grown is told on standard error.
// - Pause holds the demo inside the call it made (its delays lengthened by the pause),
//   the picture still, until the same key again; the window's title says so.
// - Ctrl+F1 shows the hotkeys in the window's title (and on standard error, or the
//   terminal's line below the picture) until pressed again.
// - Every run keeps its input on the headless clock's rules (LiveRun): Ctrl+F6 saves
//   the run so far as DEMO-N.script (numbered with the screenshots); PCSIM_SAVE_RUN
//   names a file that the whole run is saved to when it ends, however it ends (the
//   demo's end, the window closed, Ctrl+C, SIGTERM: signals are then held until it is
//   written); PCSIM_REPLAY names a saved run that is played first, at the live pace,
//   before the demo is the user's.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hosts/common/DeferredSignals.hpp"
#include "hosts/common/Hotkey.hpp"
#include "hosts/common/Pacing.hpp"
#include "hosts/common/PictureOutput.hpp"
#include "hosts/common/ScreenCopy.hpp"
#include "hosts/interactive/DisplaySettings.hpp"
#include "hosts/runs/LiveRun.hpp"
#include "hosts/recording/Recording.hpp"
#include "hosts/terminal/Terminal.hpp"
#include "hosts/terminal/TerminalInput.hpp"
#include "hosts/terminal/TerminalPictureOutput.hpp"
#include "hosts/terminal/TerminalTextOutput.hpp"
#include "hosts/window/Gamepads.hpp"
#include "hosts/window/Window.hpp"
#include "hosts/window/WindowInput.hpp"
#include "platform/Host.hpp"

namespace pc {

class InteractiveHost : public Host {
 public:
  static constexpr int windowClosedStatus = 0;
  // A demo that waits for a key where none can ever arrive (no window, no terminal,
  // standard input at its end) ends with the status of a run that timed out.
  static constexpr int noKeysStatus = 124;

  // lentPolls is the services' count of polls lent to keyPending (Host.hpp).
  // command: the demo's command line, which a saved run names for its replay.
  InteractiveHost(Machine& machine, int32_t& lentPolls, std::string demoName, std::vector<std::string> command = {});
  ~InteractiveHost() override;

  // Puts a replay's setup into effect, and the input that arrived before the demo.
  void start() override;
  void pollInput() override;
  void waitForInput() override;
  void delay(uint16_t milliseconds) override;
  bool openGraphics() override;

  // The run has ended: the window closed, the terminal given back, and the text screen
  // left where it stays visible (as plain lines after the shell's own output).
  int finish(int exitStatus) override;

 private:
  // Takes in input when due (or when input is waiting), and shows a frame when due and
  // there is time for it before presentDeadline.
  void service(Pacing::TimePoint now, Pacing::TimePoint presentDeadline, bool inputWaiting = false);
  void takeInput(Pacing::TimePoint now);
  void act(Hotkey hotkey);
  // While paused: takes input and keeps the window alive until the pause ends.
  void stayPaused();
  // Lends keyPending the polls until the next look at the clock (Host.hpp).
  void lendPolls();
  // Joystick A from the first controller, or else from the mouse of the window or the
  // terminal; joystick B from the second controller.
  void applySticks();
  bool openWindow(bool explainFailure);
  bool openTerminalPicture();
  // The cells of the terminal over which the mouse spans the stick's range.
  PictureRect mouseCells() const;
  void refreshScreen(Pacing::TimePoint now);
  // Where the screen goes in its present mode: the window once open, else the terminal
  // picture in mode 13h, else the terminal's text; none without any.
  PictureOutput* outputFor(const Machine& machine);
  // Whether the place the screen goes must be drawn again in full.
  bool outputNeedsRedraw();
  // Whether the screen may show something that has not been shown yet.
  bool framePending();
  // The time to wake from a wait: the next frame if one is pending, else after step.
  Pacing::TimePoint nextWake(Pacing::TimePoint now, Pacing::Duration step) {
    return pacing_.wakeAt(now, step, framePending());
  }
  // Sleeps until the time or until input arrives; true when input is waiting.
  bool sleepUntil(Pacing::TimePoint wakeAt);
  // Sleeps until the deadline as closely as the system's timers allow.
  bool sleepToDeadline(Pacing::TimePoint deadline);
  void saveScreenshot();
  void stopIfNoKeyCanArrive();
  void toggleRecording();
  // Finishes a recording that runs; what became of it, or nothing when none ran. The
  // window's title says so unless the display is gone.
  std::string finishRecording(bool showInWindow = true);
  // A message on standard error, after the demo's name.
  void tell(const std::string& message);
  // Shows the recorder the screen: always, or when a millisecond has passed since it
  // last looked. An ending signal noted meanwhile stops the run here.
  void lookAtScreen(Pacing::TimePoint now, bool always);
  std::string windowTitle() const;
  // The polls lent since the last call are counted into the virtual clock, and an
  // ending signal held meanwhile stops the run; a call of the demo begins.
  void beginCall();
  void saveRunSoFar();
  RunLog::Ending endingNow(std::optional<int> exitStatus) const;
  // Tells the user once what the replay has come to.
  void followReplay();

  Machine& machine_;
  int32_t& lentPolls_;
  std::string demoName_;
  Terminal terminal_;
  bool sdlReady_ = false;
  std::unique_ptr<Gamepads> gamepads_;
  std::unique_ptr<Window> window_;
  DisplaySettings settings_;
  std::unique_ptr<TerminalPictureOutput> picture_;
  TerminalTextOutput text_;
  PictureOutput* shownOn_ = nullptr;
  std::string graphicsNote_;  // what was chosen for the terminal, told at the end
  bool noPictureTold_ = false;
  TerminalInput terminalInput_;
  std::unique_ptr<WindowInput> windowInput_;
  uint64_t demoTurns_ = 0;  // calls of the demo into the host that reach it

  Pacing pacing_;
  bool demoRanSinceRefresh_ = true;
  std::optional<ScreenCopy> shown_;  // the screen as last shown
  bool shownMatches() const { return shown_ && showsWithCursor(machine_, *shown_); }

  Pacing::TimePoint delayDeadline_{};  // where the last delay ended, as it was due
  bool paused_ = false;
  bool inPause_ = false;
  Pacing::Duration pausedTotal_{};
  bool helpShown_ = false;
  LiveRun run_;
  int32_t loaned_ = 0;       // the polls lent at the last call
  std::string saveRunPath_;  // PCSIM_SAVE_RUN
  std::string replayPath_;   // PCSIM_REPLAY
  std::unique_ptr<DeferredSignals> heldSignals_;
  std::string stoppedBy_;  // how the host ended the run for the user, if it did

  std::unique_ptr<Recording> recording_;
  Pacing::TimePoint recordingStart_{};
  Pacing::TimePoint nextRecordingLook_{};
};

}  // namespace pc
