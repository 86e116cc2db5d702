#pragma once
// The host of a demo run in a web browser (a WebAssembly build with emscripten): the
// page's canvas `screen` shows the machine's picture as the window does (mode 13h
// through the DAC, text mode with the console's font), and the page's keyboard,
// gamepads and pointer are its input.
//
// A demo never returns to the browser, so the build uses Asyncify, which lets a call of
// the demo wait for JavaScript; the host hands the browser its turn from the demo's
// keyboard polls, key waits and delays:
//
// - The poll stride and the idle test are the window's (hosts/common/Pacing.hpp).
//   While the demo polls, the clock is read only every so many polls (the polls between are lent
//   to keyPending, which answers them by itself: see Host.hpp), and every few ms a
//   poll yields to the browser through a MessageChannel message, which costs a
//   fraction of a millisecond. The browser then runs the page's events and animation
//   frames, and the host takes in the gamepads.
// - The screen is shown from the browser's animation frames, at most once a frame and
//   only when the mode, video memory, DAC or text screen changed. A frame is asked for
//   only when the demo has run since the last one, so a page at rest draws nothing.
//   A busy demo's turns given through messages can keep a browser (Firefox) from
//   drawing for many frames; a frame asked for three quarters of a frame ago and not
//   yet drawn is waited for in the next turn, so that the page keeps the display's
//   rate.
// - A delay sleeps to a running deadline: each one ends its length after the end of
//   the one before, so that late timers and the demo's own work between delays do not
//   add up. A deadline fallen far behind (the page was hidden) starts again from now.
// - A demo that polls while nothing on its screen has changed for a while, or waits for
//   a key, is waiting: it sleeps, with no timer, until input arrives (a key, the
//   pointer, a button), so that a page at rest wakes for nothing. While a gamepad is
//   connected it wakes once a frame to read it, as the Gamepad API has no events for a
//   stick that moves; with none, the page stops asking the browser for gamepads while
//   it sleeps (see BrowserPage.hpp), and one plugged in meanwhile is taken in with the
//   next input.
// - The call protocol is every live host's (hosts/runs/LiveCalls.hpp): pause (the
//   Pause key, the page's Pause button, a hidden page) holds the demo inside its call
//   until it goes on, the time paused not counted against its delays or its waits,
//   and keys other than Pause are not taken meanwhile; a delay sleeps to its running
//   deadline; the run is kept on the headless clock's rules and written into the run's
//   log, so that "Save run" gives a script that replays headless to the same state.
//   Input that has arrived and not yet reached the machine is work to do, never a
//   reason to sleep. A script the page hands over at the start (a link's run, a
//   dropped file) is replayed first, at the live pace (a demo that polls spins
//   meanwhile, and a wait for a key sleeps a wait's step at most); then the demo is the
//   user's.
// - Watching a technique work (BrowserInspector.cpp): slowed or paused, the changes the
//   demo made since its last call are held at the call and shown one at a time
//   (LiveCalls.hpp), each drawn in the next animation frame; the page's inspector asks
//   for the machine's state once a frame while it is shown.
// - Keys go to the machine's keyboard buffer as they are pressed on the canvas; the
//   page's Key button types Enter. Joystick A is the first gamepad, or without one the
//   pointer on the canvas (mouse or touch; the left and right buttons, or the page's
//   Button 1 and Button 2, are its buttons 1 and 2); joystick B is the second gamepad.
// - Record GIF (and Ctrl+Shift+F5) starts and stops a recording of the screen
//   (BrowserRecording.hpp) at the demo's next call, which the run's log keeps as
//   `record NAME-N 640x480` and `stop`; the GIF is offered for download as NAME-N.gif
//   when it stops or the run ends.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hosts/browser/BrowserRecording.hpp"
#include "hosts/common/Pacing.hpp"
#include "hosts/common/ScreenCopy.hpp"
#include "hosts/common/ScreenImage.hpp"
#include "hosts/common/StickReading.hpp"
#include "hosts/inspector/Inspection.hpp"
#include "hosts/runs/LiveCalls.hpp"
#include "platform/Host.hpp"

struct EmscriptenKeyboardEvent;
struct EmscriptenMouseEvent;
struct EmscriptenTouchEvent;

namespace pc {

// The machine's picture at 4:3, as Ctrl+F5 gives it in the window, offered for
// download as NAME-N.png, N counting from 1 in the page.
void saveBrowserScreenshot(const Machine& machine, const std::string& demoName);

// The run's script handed to the page ("Save run", "Copy link") as NAME-N.script,
// numbered with the screenshots: the run so far, or the whole run once it has ended.
void offerBrowserRun(const std::string& demoName);

class BrowserHost : public Host, private LiveHost {
 public:
  using Clock = Pacing::Clock;

  // command: the demo's command line, as the saved run names it.
  BrowserHost(Machine& machine, std::string demoName, std::vector<std::string> command);
  ~BrowserHost() override;
  BrowserHost(const BrowserHost&) = delete;
  BrowserHost& operator=(const BrowserHost&) = delete;

  // A script the page handed over is read and its setup made.
  void start() override;
  void pollInput() override { calls_.poll(); }
  void waitForInput() override { calls_.waitForKey(); }
  void delay(uint16_t milliseconds) override { calls_.delay(milliseconds); }

  // The run has ended: the last picture shown, the page told the status, the input
  // let go.
  int finish(int exitStatus) override;

  void saveScreenshot() { saveBrowserScreenshot(machine_, demoName_); }
  // The run so far as a script, its replay commands naming fileName.
  std::string runScript(const std::string& fileName);

  // What the page's own controls do (see BrowserMain.cpp), and the host they reach:
  // none before the run starts or after it has ended.
  static BrowserHost* active();
  void typeKeyOfButton();
  void holdButton(int button, bool held);
  void setPaused(bool paused);
  bool paused() const { return calls_.paused(); }
  // Starts a recording at the demo's next call, or stops the one that runs.
  void toggleRecording();

  // Watching a technique work (BrowserInspector.cpp): the speed the page's address
  // asks for, taken at the start; Slower and Faster; while paused, the next single
  // change or every change to the demo's next call; the inspector shown or hidden (the
  // changes are counted only while it is shown) and what it finds, pointer: the pixel
  // or text cell under the pointer.
  void startAtSpeedOfPage();
  void setSpeed(Speed speed);
  void goSlower();
  void goFaster();
  void step(LiveCalls::Step step);
  void showInspector(bool shown);
  void inspect(std::optional<PointerAt> pointer);

 private:
  static int onKeyDown(int eventType, const EmscriptenKeyboardEvent* event, void* host);
  static int onMouse(int eventType, const EmscriptenMouseEvent* event, void* host);
  static int onTouch(int eventType, const EmscriptenTouchEvent* event, void* host);
  static int onAnimationFrame(double time, void* host);

  // LiveHost: how the page waits and shows at the demo's calls.
  void callBegins(Call call) override;
  void attend(TimePoint now, TimePoint deadline, bool inputWaiting) override;
  void restAtPoll(TimePoint now) override;
  bool restInWait(TimePoint now, bool replaying) override;
  TimePoint wakeInDelay(TimePoint, TimePoint deadline) override { return deadline; }
  bool sleepUntil(TimePoint wakeAt) override;
  bool sleepToDeadline(TimePoint deadline) override;
  void restWhilePaused() override;
  void tell(const std::string& message) override;
  void runChanged() override;
  // A change held at a call now stands: the next frame shows it.
  void changeShown(const Change&) override { demoRanSinceFrame_ = true; }
  uint64_t nextCallDueUs() const override { return recording_ ? recording_->nextLookUs() : UINT64_MAX; }
  // The browser build catches no exceptions: the run ends here (finish, the page told
  // the status) and the demo stays held in this call for good.
  [[noreturn]] void stopRun(int exitStatus) override;

  // At each call of the demo: the recording looks at the screen as it is due, then a
  // recording asked for starts or stops.
  void recordAtCall();
  // Ends the recording at the time of the call and offers its file.
  void finishRecording();
  // Gives the browser its turn if one is due, then takes in the gamepads.
  void yieldIfDue(Clock::time_point now);
  // Gives the browser its turn and comes back as soon as it is done.
  void yieldNow();
  // Sleeps until input arrives (or, with a gamepad connected, until the next frame).
  void sleepUntilInput();
  // Asks for an animation frame if the demo has run since the last one.
  void requestFrame();
  // After the browser's turn: the gamepads read, the counts published.
  void takeInput();
  void applySticks();
  void refreshScreen();
  void pointAt(double targetX, double targetY);
  void publishCounts();
  void reportSpeed();

  Machine& machine_;
  std::string demoName_;
  LiveCalls calls_;
  std::optional<ScreenCopy> shown_;  // the screen as last shown
  ScreenImage image_;
  std::vector<uint32_t> rgba_;
  bool demoRanSinceFrame_ = true;
  bool framePending_ = false;
  Clock::time_point frameRequestedAt_;
  bool padsConnected_ = false;
  Clock::time_point nextYieldAt_;
  StickReading pointer_;
  bool pointerButtons_[2] = {false, false};
  bool pageButtons_[2] = {false, false};
  Inspector inspector_;
  std::unique_ptr<BrowserRecording> recording_;
  bool recordingToggled_ = false;  // asked for since the last call
  Call call_ = Call::poll;         // the call in progress
  bool callBegun_ = false;         // and whether the host has not attended it yet
};

}  // namespace pc
