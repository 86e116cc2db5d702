#include "hosts/recording/Recording.hpp"

#include "hosts/common/AtomicFile.hpp"

namespace pc {

// The GIF's file, written whole or not at all, through a buffer, telling its growth.
class Recording::File {
 public:
  explicit File(const Options& options) : file_(options.folder, options.fileName), options_(options) {}

  bool ok() const { return file_.ok(); }
  const std::string& error() const { return file_.error(); }

  bool write(const uint8_t* bytes, size_t count) {
    buffer_.append(reinterpret_cast<const char*>(bytes), count);
    written_ += count;
    if (options_.onGrowth && options_.growthStepBytes > 0 && written_ / options_.growthStepBytes > told_) {
      told_ = written_ / options_.growthStepBytes;
      options_.onGrowth(written_);
    }
    return buffer_.size() < flushBytes || flush();
  }
  bool commit(bool replace) {
    return flush() && file_.commit(replace ? AtomicFile::Replace::existing : AtomicFile::Replace::never);
  }

 private:
  static constexpr size_t flushBytes = 64 * 1024;

  bool flush() {
    bool written = file_.write(buffer_.data(), buffer_.size());
    buffer_.clear();
    return written;
  }

  AtomicFile file_;
  const Options& options_;
  std::string buffer_;
  uint64_t written_ = 0;
  uint64_t told_ = 0;  // growth steps told
};

Recording::Recording(Options options) : options_(std::move(options)) {}

Recording::~Recording() = default;

std::unique_ptr<Recording> Recording::start(const Machine& machine, uint64_t nowUs, const Options& options,
                                            std::string& error) {
  std::unique_ptr<Recording> recording(new Recording(options));
  recording->file_ = std::make_unique<File>(recording->options_);
  if (!recording->file_->ok()) {
    error = "cannot write " + recording->file_->error();
    return nullptr;
  }
  File* file = recording->file_.get();
  recording->encoder_ = std::make_unique<EncoderThread>(
      options.size, nowUs, [file](const uint8_t* bytes, size_t count) { return file->write(bytes, count); },
      options.whenFull);
  recording->recorder_ =
      std::make_unique<ScreenRecorder>(*recording->encoder_, machine, nowUs, options.frameIntervalUs);
  return recording;
}

bool Recording::finish(uint64_t endUs, std::string& error) {
  if (finished_) return false;
  finished_ = true;
  // The last frame must get through even when the encoder is behind.
  encoder_->setWhenFull(EncoderThread::WhenFull::wait);
  recorder_->finish(endUs);
  std::string encodeError;
  bool encoded = encoder_->finish(endUs, encodeError);
  if (encoded && file_->commit(options_.replaceExisting)) return true;
  error = "cannot write " + (file_->ok() && !encoded ? path().string() + ": " + encodeError : file_->error());
  return false;
}

}  // namespace pc
