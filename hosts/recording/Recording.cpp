#include "hosts/recording/Recording.hpp"

#include "hosts/common/AtomicFile.hpp"

namespace pc {

// The GIF's file, written whole or not at all, through a buffer: cgif hands over
// small pieces.
class Recording::File {
 public:
  File(const std::filesystem::path& folder, const std::string& name) : file_(folder, name) {}

  bool ok() const { return file_.ok(); }
  const std::string& error() const { return file_.error(); }

  bool write(const uint8_t* bytes, size_t count) {
    buffer_.append(reinterpret_cast<const char*>(bytes), count);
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
  std::string buffer_;
};

Recording::Recording(Options options) : options_(std::move(options)) {}

Recording::~Recording() = default;

std::unique_ptr<Recording> Recording::start(const Machine& machine, uint64_t nowUs, const Options& options,
                                            std::string& error) {
  std::unique_ptr<Recording> recording(new Recording(options));
  recording->file_ = std::make_unique<File>(options.folder, options.fileName);
  if (!recording->file_->ok()) {
    error = "cannot write " + recording->file_->error();
    return nullptr;
  }
  File* file = recording->file_.get();
  recording->encoder_ = std::make_unique<EncoderThread>(
      options.size, nowUs, [file](const uint8_t* bytes, size_t count) { return file->write(bytes, count); },
      options.whenFull);
  recording->recorder_ = std::make_unique<ScreenRecorder>(*recording->encoder_, machine, nowUs);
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
