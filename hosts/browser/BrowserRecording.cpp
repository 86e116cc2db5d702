/*
 * Passes the frames that the recorder picks to the page's encoder: start opens that encoder before
 * the recorder exists, looks send screens through the sink, and finish ends the recorder before
 * the encoder.
 */
#include "hosts/browser/BrowserRecording.hpp"

#include "hosts/browser/BrowserPage.hpp"

namespace pc {

std::unique_ptr<BrowserRecording> BrowserRecording::start(const Machine& machine, uint64_t nowUs,
                                                          std::string fileName) {
  if (!browser::startGif(size.width, size.height, nowUs, sizeof(ScreenCopy))) return nullptr;
  return std::unique_ptr<BrowserRecording>(new BrowserRecording(machine, nowUs, std::move(fileName)));
}

BrowserRecording::BrowserRecording(const Machine& machine, uint64_t nowUs, std::string fileName)
    : fileName_(std::move(fileName)),
      recorder_(sink_, machine, nowUs),
      nextLookUs_(nowUs + ScreenRecorder::virtualLookIntervalUs) {}

bool BrowserRecording::HandToPage::offer(const ScreenCopy& screen, uint64_t startUs) {
  browser::addGifFrame(&screen, sizeof screen, startUs);
  // addGifFrame returns nothing, so a failed encoder shows only in finish.
  return true;
}

void BrowserRecording::lookAtCall(const Machine& machine, uint64_t nowUs, bool begins) {
  if (!begins && nowUs < nextLookUs_) return;
  recorder_.observe(machine, nowUs);
  // Counted from this look, not from when it was due: a poll 300 us late makes the next look due
  // 300 us later too.
  nextLookUs_ = nowUs + ScreenRecorder::virtualLookIntervalUs;
}

bool BrowserRecording::finish(uint64_t endUs) {
  recorder_.finish(endUs);
  return browser::finishGif(endUs, fileName_.c_str());
}

}  // namespace pc
