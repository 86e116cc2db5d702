#pragma once
// What the hotkeys do in an interactive run (hosts/common/Hotkey.hpp), in the window
// and the terminal alike, and what the run tells the user: its lines (LiveDevices::tell)
// and the window's title, and the on-screen display that the window draws over the
// picture (the same states as the title, the lines told as a passing message, the help).
//
// - Ctrl+F5 saves the screen as DEMO-N.png in the current folder.
// - Ctrl+Shift+F5 starts recording the screen into DEMO-N.gif at 640x480 (numbered with
//   the screenshots) and stops it again. The recorder sees the screen as every delay and
//   key wait begins, while the demo polls every millisecond, and as the key stops it; the
//   encoder runs on a thread of its own and never holds the demo up. The recording takes
//   its number when it finishes: the one it started with if that is still free, or else
//   the next free one. A recording still open when the run ends, however it ends (an
//   ending signal, a lost display), is finished; every 100 MB it has grown is told.
// - Ctrl+F6 saves the run so far as DEMO-N.script (numbered with the screenshots).
// - Pause pauses and goes on (LiveCalls, Pause.hpp); the title says so.
// - Ctrl+F1 shows the hotkeys in the title and the window's help panel (and on standard
//   error, or the terminal's line below the picture) until pressed again.
// - Ctrl+F7 and Ctrl+F8 go slower and faster (hosts/runs/Speed.hpp; max while a run
//   replays); Ctrl+F9, while paused, makes the next single change of the screen,
//   Ctrl+Shift+F9 every change to the demo's next call; the title says the speed and,
//   while changes are held, which of them the picture shows; a replay watched slowly
//   or paused, the line of the saved run it has come to.
// - Ctrl+F3 shows and hides the inspector (DEMO - inspector).
// - Alt+Enter toggles full screen.
// - Ctrl+F4 (the window's) ends the run with status 0, as closing the window does.

#include <optional>
#include <string>

#include "hosts/common/Hotkey.hpp"
#include "hosts/common/Pacing.hpp"
#include "hosts/interactive/LiveDevices.hpp"
#include "hosts/recording/Recording.hpp"
#include "hosts/runs/LiveCalls.hpp"

namespace pc {

class HotkeyActions {
 public:
  using TimePoint = Pacing::TimePoint;
  static constexpr int quitStatus = 0;  // the user's choice to end, as closing the window

  // replayName: the saved run replayed, for the title (empty for none).
  HotkeyActions(Machine& machine, std::string demoName, LiveCalls& calls, LiveDevices& devices, std::string replayName);

  void act(Hotkey hotkey);
  // A line for the user, after the demo's name; the on-screen display shows it for a
  // while (an error in its own colour).
  void tell(const std::string& message, OsdTone tone = OsdTone::info);
  // The window's title: the demo, and whether it replays (or its replay held all its
  // checks), is paused, records, shows the hotkeys.
  std::string title() const;
  // The title and the on-screen display's status lines as the run stands.
  void showTitle();

  // Shows the recorder the screen: always, or when a millisecond has passed since it
  // last looked. An ending signal noted meanwhile stops the run here.
  void lookAtScreen(TimePoint now, bool always);
  bool inspectorShown() const { return inspectorShown_; }

  // Finishes a recording that runs: what became of it (after the demo's name), or
  // nothing when none ran. The title says so unless the display is gone.
  std::string finishRecording(bool showInWindow = true);

 private:
  void saveScreenshot();
  void toggleRecording();
  void saveRunSoFar();
  void changeSpeed(Speed speed);
  void step(LiveCalls::Step step);
  void toggleInspector();
  // A line for the user that the on-screen display shows as a status instead.
  void note(const std::string& message);
  // The name a recording still being written keeps, which no other file may take.
  std::string reservedName() const;

  Machine& machine_;
  std::string demoName_;
  LiveCalls& calls_;
  LiveDevices& devices_;
  std::string replayName_;
  bool helpShown_ = false;
  bool inspectorShown_ = false;
  std::unique_ptr<Recording> recording_;
  TimePoint recordingStart_{};
  TimePoint nextRecordingLook_{};
};

}  // namespace pc
