#pragma once
// What the browser host asks of the page it runs in, through JavaScript (emscripten
// only). The page's own scripts (web/page.js, web/runs.js) may define the hooks on
// `Module` that these call: pcsimToggleFullscreen(), pcsimEnded(status),
// pcsimPaused(paused), pcsimFirstPicture(), pcsimPictureSized(width, height),
// pcsimCounts(polls, delays), pcsimReplaying(flag), pcsimRun(text, fileName),
// pcsimRecording(fileName or null), pcsimOffered(fileName); without
// them the calls do nothing.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace pc::browser {

// The id of the canvas that shows the machine's picture.
inline constexpr const char* canvasSelector = "#screen";

// Lets the browser run its events, timers and animation frames, and comes back as soon
// as they are done: a message through a MessageChannel, a fraction of a millisecond
// where a zero timeout would cost 4 ms once timers nest.
void yieldToBrowser();
// Comes back once the browser has run its next animation frame.
void awaitAnimationFrame();
// Sleeps for the given time, or less when wakeSleep() is called first; untilWoken
// sets no timer.
inline constexpr double untilWoken = -1;
void sleep(double milliseconds);
void wakeSleep();

// Tells the browser that the page needs no gamepad readings until it asks again:
// Chromium reads the devices 60 times a second for a page that has asked for gamepads
// (about 2% of a core) until the page removes its gamepad event listeners.
void restGamepads();
// Shows width x height pixels, RGBA bytes row after row, on the canvas, whose size
// follows the picture's.
void showPicture(const uint32_t* rgba, int width, int height);
// Offers width x height RGBA pixels as a PNG file of the given name for download.
void offerPicture(const uint32_t* rgba, int width, int height, const char* fileName);
// The page's GIF encoder (gif-encoder.wasm, loaded by web/recording.js): a recording
// starts at startUs (false when the encoder is not loaded, or takes screens of another
// size than screenBytes), takes each frame's screen (a ScreenCopy) from its start, and
// ends at endUs, its file offered for download (false when the encoder failed).
bool startGif(int width, int height, uint64_t startUs, size_t screenBytes);
void addGifFrame(const void* screen, size_t screenBytes, uint64_t startUs);
bool finishGif(uint64_t endUs, const char* fileName);
// A recording into the file of that name runs (Module.pcsimRecording(name)), or none
// runs (nullptr: Module.pcsimRecording(null)).
void reportRecording(const char* fileName);

void toggleFullscreen();
// The demo has ended with the status.
void reportEnd(int exitStatus);
// The run has been paused or goes on.
void reportPaused(bool paused);
// The script that the page hands over to replay at the start (Module.pcsimReplay:
// {name, bytes}, the script's bytes as a Uint8Array), taken once; none without one.
// name is what messages call it.
std::optional<std::string> takeReplay(std::string& name);
// Whether a replay is playing (window.pcsim.replaying).
void reportReplaying(bool replaying);
// The run's script, to be saved as fileName or put into a link (Module.pcsimRun).
void offerRun(const char* text, const char* fileName);

// Counts for measurements: the keyboard polls and the delays of the run so far.
void publishCounts(double polls, double delays);

}  // namespace pc::browser
