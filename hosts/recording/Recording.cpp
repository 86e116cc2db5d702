#include "hosts/recording/Recording.hpp"

#include "hosts/common/AtomicFile.hpp"
#include "hosts/common/Screenshot.hpp"

namespace pc {

// The GIF's file, written whole or not at all, through a buffer, telling its growth.
class Recording::File {
 public:
  // A numbered recording is always a new file; one of a fixed name replaces a file of
  // that name or is written in place to a device or a FIFO standing there.
  explicit File(const Options& options)
      : file_(options.folder, options.fileName,
              options.numberedFor.empty() ? AtomicFile::Replace::existing : AtomicFile::Replace::never),
        options_(options) {}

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
  bool nameFree() { return file_.nameFree(); }
  bool flushed() { return flush(); }
  AtomicFile& file() { return file_; }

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
  // A name that the file cannot take is told now, before the run is recorded.
  if (!recording->file_->ok() || !recording->file_->nameFree()) {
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
  if (encoded && file_->flushed() && commit()) return true;
  error = "cannot write " + (file_->ok() && !encoded ? path().string() + ": " + encodeError : file_->error());
  return false;
}

bool Recording::commit() {
  AtomicFile& file = file_->file();
  if (options_.numberedFor.empty()) return file.commit();
  // The name chosen at the start while its number is still free, else the first free
  // number now; a name taken at the last moment moves it on to the next.
  std::filesystem::path chosen = options_.fileName;
  std::optional<std::string> name = options_.fileName;
  if (numberTaken(options_.folder, chosen.stem().string())) {
    name = freeNumberedName(options_.folder, options_.numberedFor, ".gif");
  }
  while (name) {
    options_.fileName = *name;
    if (file.commitAs(*name)) return true;
    if (!file.nameTaken()) return false;
    name = freeNumberedName(options_.folder, options_.numberedFor, ".gif");
  }
  file.fail("no free recording name is left");
  return false;
}

}  // namespace pc
