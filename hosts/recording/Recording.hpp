#pragma once
// A recording of the machine's screen into an animated GIF file, as the hosts run one:
// the recorder on the demo's thread, the encoder on its own, and the file written as
// an AtomicFile: whole or not at all (or in place, to a device or a FIFO at a fixed
// name). While it runs, ending signals are deferred (DeferredSignals) so that it can be
// finished.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "hosts/common/DeferredSignals.hpp"
#include "hosts/recording/EncoderThread.hpp"
#include "hosts/recording/ScreenRecorder.hpp"

namespace pc {

class Recording {
 public:
  struct Options {
    std::filesystem::path folder;
    std::string fileName;  // NAME.gif, a plain name inside the folder
    RecordingSize size;
    EncoderThread::WhenFull whenFull = EncoderThread::WhenFull::refuse;
    // Empty: the file is fileName, replacing a file of that name. Otherwise the demo's
    // name: the file is DEMO-N.gif, numbered with the screenshots (Screenshot.hpp),
    // fileName if it is still free when the recording finishes, or else the first
    // number free then, so that a file made meanwhile (by another demo) is kept and the
    // recording is not lost.
    std::string numberedFor;
    bool replaceExisting = true;                                 // otherwise finishing fails on a name taken since
    uint64_t frameIntervalUs = ScreenRecorder::shortestFrameUs;  // the least time between frames
    // Called (on the encoder's thread) each time the file has grown by another
    // growthStepBytes, with its size; a live run says so, since a long recording of a
    // busy screen can fill a disk.
    std::function<void(uint64_t bytes)> onGrowth;
    uint64_t growthStepBytes = uint64_t(100) << 20;
  };

  // Starts with the screen of the moment; none, with the reason in error, when the
  // file cannot be made or cannot take its name (a folder, a socket or a FIFO that no
  // program reads stands there).
  static std::unique_ptr<Recording> start(const Machine& machine, uint64_t nowUs, const Options& options,
                                          std::string& error);
  ~Recording();

  void observe(const Machine& machine, uint64_t nowUs) { recorder_->observe(machine, nowUs); }
  // Ends the recording at the moment and gives the file its name (path() is the one
  // given). False with the reason in error when it could not be written.
  bool finish(uint64_t endUs, std::string& error);

  std::filesystem::path path() const { return options_.folder / options_.fileName; }

 private:
  class File;
  explicit Recording(Options options);
  bool commit();

  Options options_;
  std::unique_ptr<File> file_;
  std::unique_ptr<EncoderThread> encoder_;
  std::unique_ptr<ScreenRecorder> recorder_;
  DeferredSignals signals_;
  bool finished_ = false;
};

}  // namespace pc
