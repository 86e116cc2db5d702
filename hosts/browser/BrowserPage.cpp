/*
 * Carries the host's calls into the page's JavaScript and back: pc::browser functions at the end
 * turn C++ types into numbers and pointers for the EM_JS bodies above them. Three of those bodies
 * are asynchronous and suspend the whole C++ stack until a promise resolves, while the others run
 * to their end at once. Reports go to hooks on `Module`, each tested first, so a page that lacks
 * one simply hears nothing. Pictures, GIF frames and scripts cross as bytes in the program's
 * memory, which must stay valid during the call.
 */
#include "hosts/browser/BrowserPage.hpp"

#include <emscripten.h>

// clang-format off
EM_JS(void, pcsimInstallYield, (), {
  const channel = new MessageChannel();
  const waiting = [];
  channel.port1.onmessage = () => waiting.shift()();
  Module.pcsimYield = (resolve) => {
    waiting.push(resolve);
    channel.port2.postMessage(null);
  };
});

// The channel is made at the first yield and kept. Each message releases the resolver that has
// waited longest, so one post matches one yield.
EM_ASYNC_JS(void, pcsimYieldToBrowser, (), {
  if (!Module.pcsimYield) pcsimInstallYield();
  await new Promise((resolve) => Module.pcsimYield(resolve));
});

EM_ASYNC_JS(void, pcsimAwaitAnimationFrame, (), {
  await new Promise((resolve) => requestAnimationFrame(() => resolve()));
});

// A negative length sets no timer, so only pcsimWakeSleep ends the sleep. Whichever comes first,
// timer or wake, clears the other, so the promise is resolved once.
EM_ASYNC_JS(void, pcsimSleep, (double milliseconds), {
  await new Promise((resolve) => {
    const wake = () => {
      clearTimeout(timer);
      Module.pcsimWakeSleep = null;
      resolve();
    };
    const timer = milliseconds >= 0 ? setTimeout(wake, milliseconds) : null;
    Module.pcsimWakeSleep = wake;
  });
});

// The listener is removed before it could ever run; the adding and removing is the whole effect.
// Both calls need the same function object, or the removal would not find it.
EM_JS(void, pcsimRestGamepads, (), {
  const none = () => {};
  window.addEventListener('gamepadconnected', none);
  window.removeEventListener('gamepadconnected', none);
});

// A wake with no sleep in progress does nothing and is not remembered for the next sleep.
EM_JS(void, pcsimWakeSleep, (), {
  if (Module.pcsimWakeSleep) Module.pcsimWakeSleep();
});

// ImageData reads the bytes in the order red, green, blue, alpha, so in this little-endian memory
// 0xFF0000FF is opaque red. The view is made anew at each call, as memory that grows detaches its
// old buffer.
EM_JS(void, pcsimShowPicture, (const char* canvasSelector, const uint32_t* rgba, int width, int height), {
  const canvas = document.querySelector(UTF8ToString(canvasSelector));
  if (!canvas) return;
  if (canvas.width != width || canvas.height != height) {
    // Setting a canvas's size clears it even when the size is the same, hence the test.
    canvas.width = width;
    canvas.height = height;
    if (Module.pcsimPictureSized) Module.pcsimPictureSized(width, height);
  }
  const pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
  canvas.getContext('2d').putImageData(new ImageData(pixels, width, height), 0, 0);
  if (!Module.pcsimPictureShown) {
    Module.pcsimPictureShown = true;
    if (Module.pcsimFirstPicture) Module.pcsimFirstPicture();
  }
});

// The name is read before toBlob, whose callback runs later, when fileName may no longer be valid.
// The URL lives ten seconds more so that the download can begin.
EM_JS(void, pcsimOfferPicture, (const uint32_t* rgba, int width, int height, const char* fileName), {
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  const pixels = new Uint8ClampedArray(HEAPU8.slice(rgba, rgba + width * height * 4).buffer);
  canvas.getContext('2d').putImageData(new ImageData(pixels, width, height), 0, 0);
  const name = UTF8ToString(fileName);
  canvas.toBlob((blob) => {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  }, 'image/png');
});

// The encoder has a memory of its own and takes the screen as raw bytes, so a differing size means
// a differing layout and no recording starts.
EM_JS(int, pcsimStartGif, (int width, int height, double startUs, size_t screenBytes), {
  const gif = window.pcsimGifEncoder;
  if (!gif || gif.pcsimGifScreenBytes() !== screenBytes) return 0;
  gif.pcsimGifStart(width, height, startUs);
  return 1;
});

// Needs a pcsimStartGif that returned 1, with the same screenBytes: neither the encoder nor the
// size is tested again here.
EM_JS(void, pcsimAddGifFrame, (const void* screen, size_t screenBytes, double startUs), {
  const gif = window.pcsimGifEncoder;
  new Uint8Array(gif.memory.buffer, gif.pcsimGifScreen(), screenBytes).set(HEAPU8.subarray(screen, screen + screenBytes));
  gif.pcsimGifAdd(startUs);
});

// The encoder's memory is viewed only after pcsimGifFinish, which may have moved or grown it. On 0
// nothing is offered.
EM_JS(int, pcsimFinishGif, (double endUs, const char* fileName), {
  const gif = window.pcsimGifEncoder;
  if (!gif.pcsimGifFinish(endUs)) return 0;
  const name = UTF8ToString(fileName);
  const bytes = new Uint8Array(gif.memory.buffer, gif.pcsimGifBytes(), gif.pcsimGifSize()).slice();
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([bytes], { type: 'image/gif' }));
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  if (Module.pcsimOffered) Module.pcsimOffered(name);
  return 1;
});

EM_JS(void, pcsimReportRecording, (const char* fileName), {
  if (Module.pcsimRecording) Module.pcsimRecording(fileName ? UTF8ToString(fileName) : null);
});

EM_JS(void, pcsimToggleFullscreen, (), {
  if (Module.pcsimToggleFullscreen) Module.pcsimToggleFullscreen();
});

EM_JS(void, pcsimReportEnd, (int exitStatus), {
  if (Module.pcsimEnded) Module.pcsimEnded(exitStatus);
});

EM_JS(void, pcsimReportPaused, (int paused), {
  if (Module.pcsimPaused) Module.pcsimPaused(paused != 0);
});

EM_JS(void, pcsimPublishCounts, (double polls, double delays), {
  if (Module.pcsimCounts) Module.pcsimCounts(polls, delays);
});
// Returns -1 for no script, as 0 is the length of an empty one. The name is encoded here because
// its size is needed in UTF-8 bytes: "é" has length 1 but takes 2.
EM_JS(int, pcsimReplayBytes, (), {
  const replay = Module.pcsimReplay;
  if (!replay) return -1;
  replay.nameBytes = new TextEncoder().encode(replay.name);
  return replay.bytes.length;
});

EM_JS(int, pcsimReplayNameBytes, (), {
  return Module.pcsimReplay ? Module.pcsimReplay.nameBytes.length : 0;
});

// Writes no terminating zero, so both buffers must already have the exact sizes. Clearing
// pcsimReplay makes a second take find none.
EM_JS(void, pcsimCopyReplay, (char* text, char* name), {
  const replay = Module.pcsimReplay;
  HEAPU8.set(replay.bytes, text);
  HEAPU8.set(replay.nameBytes, name);
  Module.pcsimReplay = null;
});

EM_JS(void, pcsimReportReplaying, (int replaying), {
  if (Module.pcsimReplaying) Module.pcsimReplaying(replaying != 0);
});

EM_JS(void, pcsimOfferRun, (const char* text, const char* fileName), {
  if (Module.pcsimRun) Module.pcsimRun(UTF8ToString(text), UTF8ToString(fileName));
});
// clang-format on

namespace pc::browser {

void yieldToBrowser() { pcsimYieldToBrowser(); }
void awaitAnimationFrame() { pcsimAwaitAnimationFrame(); }
void sleep(double milliseconds) { pcsimSleep(milliseconds); }
void wakeSleep() { pcsimWakeSleep(); }
void restGamepads() { pcsimRestGamepads(); }
void showPicture(const uint32_t* rgba, int width, int height) { pcsimShowPicture(canvasSelector, rgba, width, height); }
void offerPicture(const uint32_t* rgba, int width, int height, const char* fileName) {
  pcsimOfferPicture(rgba, width, height, fileName);
}
// Microseconds cross as a double, exact up to 2^53, some 285 years.
bool startGif(int width, int height, uint64_t startUs, size_t screenBytes) {
  return pcsimStartGif(width, height, double(startUs), screenBytes) != 0;
}
void addGifFrame(const void* screen, size_t screenBytes, uint64_t startUs) {
  pcsimAddGifFrame(screen, screenBytes, double(startUs));
}
bool finishGif(uint64_t endUs, const char* fileName) { return pcsimFinishGif(double(endUs), fileName) != 0; }
void reportRecording(const char* fileName) { pcsimReportRecording(fileName); }
void toggleFullscreen() { pcsimToggleFullscreen(); }
void reportEnd(int exitStatus) { pcsimReportEnd(exitStatus); }
void reportPaused(bool paused) { pcsimReportPaused(paused ? 1 : 0); }
// The order matters: the first call encodes the name that the second measures, and the copy drops
// both. Without a script, name is left as it was.
std::optional<std::string> takeReplay(std::string& name) {
  int bytes = pcsimReplayBytes();
  if (bytes < 0) return std::nullopt;
  std::string text(size_t(bytes), '\0');
  name.assign(size_t(pcsimReplayNameBytes()), '\0');
  pcsimCopyReplay(text.data(), name.data());
  return text;
}
void reportReplaying(bool replaying) { pcsimReportReplaying(replaying ? 1 : 0); }
void offerRun(const char* text, const char* fileName) { pcsimOfferRun(text, fileName); }
void publishCounts(double polls, double delays) { pcsimPublishCounts(polls, delays); }

}  // namespace pc::browser
