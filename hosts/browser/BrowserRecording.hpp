#pragma once
// Record GIF in the page: the screen recorded into NAME-N.gif at 640x480, as
// Ctrl+Shift+F5 records in the window, with the native recorder and encoder
// (hosts/recording/). The recorder, which chooses the frames, runs here on the demo's
// thread; the encoder is a WebAssembly module of its own, built once for the whole
// site (BrowserGifEncoder.cpp), to which the page hands each frame's screen.
//
// It looks at the screen on the run's virtual clock at the moments a scripted run's
// recording looks (hosts/headless/HeadlessHost.hpp): as every delay and every wait for
// a key begins, and while the demo polls, at the first poll at least
// ScreenRecorder::virtualLookIntervalUs after the last look (the host lends no polls
// past it: LiveHost::nextCallDueUs). The host writes its start and its stop into the
// run's log as `record` and `stop` at the times of those calls, so that the run saved
// and replayed headless records the same GIF, byte for byte.

#include <cstdint>
#include <memory>
#include <string>

#include "hosts/recording/GifEncoder.hpp"
#include "hosts/recording/ScreenRecorder.hpp"

namespace pc {

class BrowserRecording {
 public:
  static constexpr RecordingSize size = userRecordingSize;  // as the window's Ctrl+Shift+F5

  // Starts with the screen at nowUs, into the file of that name; none when the page's
  // encoder is not there (not loaded, or built for another screen copy).
  static std::unique_ptr<BrowserRecording> start(const Machine& machine, uint64_t nowUs, std::string fileName);

  // A call of the demo at nowUs reaches the host: begins tells whether it is the start
  // of a delay or a wait for a key (a poll: false).
  void lookAtCall(const Machine& machine, uint64_t nowUs, bool begins);
  // When a poll must next reach the host for a look.
  uint64_t nextLookUs() const { return nextLookUs_; }
  // Ends the recording at endUs and offers the file for download; false if the
  // encoder failed.
  bool finish(uint64_t endUs);
  const std::string& fileName() const { return fileName_; }

 private:
  // Each frame goes to the page's encoder at once.
  class HandToPage : public FrameSink {
   public:
    bool offer(const ScreenCopy& screen, uint64_t startUs) override;
  };

  BrowserRecording(const Machine& machine, uint64_t nowUs, std::string fileName);

  std::string fileName_;
  HandToPage sink_;
  ScreenRecorder recorder_;
  uint64_t nextLookUs_;
};

}  // namespace pc
