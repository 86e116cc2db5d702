#include "hosts/common/AtomicFile.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>

namespace pc {

namespace {

// A temporary name beside the file: hidden, and unlikely to be taken.
std::string temporaryNameFor(const std::string& name, std::mt19937_64& random) {
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, ".%012llx.tmp", static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
  return "." + name + suffix;
}

// Whether the error of an O_TMPFILE open says that the file system (or the kernel)
// cannot make a file with no name, rather than that the folder cannot take a file.
bool noUnnamedFiles(int errorNumber) {
  return errorNumber == EOPNOTSUPP || errorNumber == EISDIR || errorNumber == EINVAL;
}

// What stands at a name that is neither missing nor a regular file, as errors say it.
const char* kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "is a folder";
  if (S_ISSOCK(mode)) return "is a socket";
  if (S_ISBLK(mode)) return "is a block device";
  if (S_ISCHR(mode)) return "is a character device";
  if (S_ISFIFO(mode)) return "is a FIFO";
  if (S_ISLNK(mode)) return "is a symbolic link";
  return "is not a regular file";
}

// Links are followed as the kernel follows them (40 at most).
constexpr int mostLinks = 40;

// Writes to a FIFO with SIGPIPE held back in this thread, so that a reader that went
// away is the write's error (EPIPE) rather than the end of the process; the signal
// that the write raised is taken back, one that was pending before is left.
ssize_t writeWithoutSigpipe(int file, const void* data, size_t size) {
  sigset_t sigpipe;
  sigemptyset(&sigpipe);
  sigaddset(&sigpipe, SIGPIPE);
  sigset_t before;
  pthread_sigmask(SIG_BLOCK, &sigpipe, &before);
  sigset_t pending;
  sigpending(&pending);
  bool pendingBefore = sigismember(&pending, SIGPIPE) == 1;
  ssize_t written = ::write(file, data, size);
  int writeError = errno;
  if (written < 0 && writeError == EPIPE && !pendingBefore) {
    const timespec none{0, 0};
    while (sigtimedwait(&sigpipe, nullptr, &none) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  errno = writeError;
  return written;
}

}  // namespace

AtomicFile::AtomicFile(const std::filesystem::path& folder, const std::string& name, Replace replace)
    : path_(folder / name), name_(name), replace_(replace) {
  std::filesystem::path target = folder;
  if (!openFolder(target)) return;
  if (replace == Replace::existing) {
    struct stat standing {};
    if (::fstatat(folder_, name_.c_str(), &standing, 0) == 0) {
      if (S_ISCHR(standing.st_mode) || S_ISFIFO(standing.st_mode)) {
        openInPlace(S_ISFIFO(standing.st_mode));
        return;
      }
      if (!S_ISREG(standing.st_mode)) {
        fail(kindOf(standing.st_mode));
        return;
      }
    } else if (errno != ENOENT) {
      fail(errno);
      return;
    }
    // A regular file, or nothing (perhaps at the end of a link): made in the folder
    // that the links lead to, so that it can replace the file there.
    std::string resolvedName = name_;
    if (!resolveLinks(target, resolvedName)) return;
    if (target != folder) {
      ::close(folder_);
      folder_ = -1;
      if (!openFolder(target)) return;
    }
    name_ = resolvedName;
  }
  if (!openUnnamed() && ok()) openTemporaryName();
}

bool AtomicFile::openFolder(const std::filesystem::path& folder) {
  folder_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_ < 0) fail(errno);
  return folder_ >= 0;
}

bool AtomicFile::resolveLinks(std::filesystem::path& folder, std::string& name) {
  for (int links = 0; links <= mostLinks; ++links) {
    int at = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (at < 0) {
      fail(errno);
      return false;
    }
    char target[PATH_MAX];
    ssize_t length = ::readlinkat(at, name.c_str(), target, sizeof target);
    ::close(at);
    if (length < 0) {
      // Not a link (EINVAL): the name is the file's; anything else is told by the open.
      return true;
    }
    if (size_t(length) == sizeof target) {
      fail(ENAMETOOLONG);
      return false;
    }
    std::filesystem::path linked(std::string(target, size_t(length)));
    std::filesystem::path next = linked.is_absolute() ? linked : folder / linked;
    name = next.filename().string();
    folder = next.has_parent_path() ? next.parent_path() : ".";
    if (name.empty() || name == "." || name == "..") {
      fail("is a folder");
      return false;
    }
  }
  fail(ELOOP);
  return false;
}

void AtomicFile::openInPlace(bool fifo) {
  // Not blocking on the open: a FIFO with no reader fails at once (ENXIO) instead of
  // waiting for one, and a device that waits for a line (a serial port) does not wait.
  file_ = ::openat(folder_, name_.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (file_ < 0) {
    if (errno == ENXIO && fifo) {
      fail("is a FIFO that no program is reading");
    } else {
      fail(errno);
    }
    return;
  }
  inPlace_ = true;
  struct stat opened {};
  if (::fstat(file_, &opened) != 0 || !(S_ISCHR(opened.st_mode) || S_ISFIFO(opened.st_mode))) {
    // Replaced by something else between the look and the open.
    fail("changed while it was opened");
    return;
  }
  fifo_ = S_ISFIFO(opened.st_mode);
  int flags = ::fcntl(file_, F_GETFL);
  if (flags < 0 || ::fcntl(file_, F_SETFL, flags & ~O_NONBLOCK) != 0) fail(errno);
}

bool AtomicFile::openUnnamed() {
  // Without O_EXCL, so that it can be given a name later.
  file_ = ::openat(folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
  if (file_ >= 0) {
    unnamed_ = true;
    return true;
  }
  if (!noUnnamedFiles(errno)) fail(errno);
  return false;
}

bool AtomicFile::openTemporaryName() {
  std::mt19937_64 random(std::random_device{}() ^ uint64_t(::getpid()) << 32);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = temporaryNameFor(name_, random);
    // O_EXCL makes a new file, never one reached through a link.
    file_ = ::openat(folder_, candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (file_ >= 0) {
      temporaryName_ = candidate;
      return true;
    }
    if (errno != EEXIST) break;
  }
  fail(errno);
  return false;
}

AtomicFile::~AtomicFile() {
  if (file_ >= 0) ::close(file_);
  if (!committed_ && !temporaryName_.empty()) ::unlinkat(folder_, temporaryName_.c_str(), 0);
  if (folder_ >= 0) ::close(folder_);
}

void AtomicFile::fail(const std::string& reason) {
  if (error_.empty()) error_ = path_.string() + ": " + reason;
}

void AtomicFile::fail(int errorNumber) { fail(std::strerror(errorNumber)); }

bool AtomicFile::write(const void* data, size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (ok() && size > 0) {
    ssize_t written = fifo_ ? writeWithoutSigpipe(file_, bytes, size) : ::write(file_, bytes, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      fail(errno);
      break;
    }
    bytes += written;
    size -= size_t(written);
  }
  return ok();
}

bool AtomicFile::nameFree() {
  if (!ok()) return false;
  if (inPlace_) return true;
  struct stat standing {};
  if (::fstatat(folder_, name_.c_str(), &standing, AT_SYMLINK_NOFOLLOW) != 0) return true;
  if (replace_ == Replace::never) {
    nameTaken_ = true;
    fail(EEXIST);
    return false;
  }
  // Only a regular file is replaced; anything else came there while the file was
  // written (what stood there when it was made was looked at then).
  if (!S_ISREG(standing.st_mode)) {
    fail(kindOf(standing.st_mode));
    return false;
  }
  return true;
}

bool AtomicFile::link(const std::string& name) {
  // The file's own entry in /proc names it without a path; AT_EMPTY_PATH does the same
  // where /proc is missing, for a process that may use it.
  std::string self = "/proc/self/fd/" + std::to_string(file_);
  if (::linkat(AT_FDCWD, self.c_str(), folder_, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
  if (errno != ENOENT) return false;
  return ::linkat(file_, "", folder_, name.c_str(), AT_EMPTY_PATH) == 0;
}

bool AtomicFile::commitAs(const std::string& name) {
  if (name != name_ && !inPlace_) {
    name_ = name;
    path_ = path_.parent_path() / name;
  }
  return commit();
}

bool AtomicFile::commit() {
  // A name taken is the only failure after which the file may still be named.
  if (nameTaken_) {
    error_.clear();
    nameTaken_ = false;
  }
  if (!ok() || committed_) return false;
  if (inPlace_) return closeInPlace();
  if (!nameFree()) return false;
  return unnamed_ ? linkIntoPlace() : renameIntoPlace();
}

bool AtomicFile::closeInPlace() {
  int closed = ::close(file_);
  file_ = -1;
  if (closed != 0) {
    fail(errno);
    return false;
  }
  committed_ = true;
  return true;
}

bool AtomicFile::linkIntoPlace() {
  // A link never replaces: with Replace::never a file that appeared since is kept.
  bool linked = link(name_);
  if (!linked && errno == EEXIST && replace_ == Replace::existing) {
    // Linked under a temporary name, then renamed over the old file in one step.
    std::mt19937_64 random(std::random_device{}() ^ uint64_t(::getpid()) << 32);
    for (int attempt = 0; attempt < 100 && temporaryName_.empty(); ++attempt) {
      std::string candidate = temporaryNameFor(name_, random);
      if (link(candidate)) temporaryName_ = candidate;
      if (temporaryName_.empty() && errno != EEXIST) break;
    }
    linked = !temporaryName_.empty() && ::renameat(folder_, temporaryName_.c_str(), folder_, name_.c_str()) == 0;
  }
  if (!linked) {
    nameTaken_ = errno == EEXIST && replace_ == Replace::never;
    fail(errno);
    return false;
  }
  temporaryName_.clear();
  int closed = ::close(file_);
  file_ = -1;
  if (closed != 0) {
    // What was written may not all have reached the file: it keeps no name.
    fail(errno);
    ::unlinkat(folder_, name_.c_str(), 0);
    return false;
  }
  committed_ = true;
  return true;
}

bool AtomicFile::renameIntoPlace() {
  if (file_ >= 0) {
    int closed = ::close(file_);
    file_ = -1;
    if (closed != 0) {
      fail(errno);
      return false;
    }
  }
  // RENAME_NOREPLACE keeps a file that appeared since.
  unsigned flags = replace_ == Replace::never ? RENAME_NOREPLACE : 0;
  if (::renameat2(folder_, temporaryName_.c_str(), folder_, name_.c_str(), flags) != 0) {
    nameTaken_ = errno == EEXIST;
    fail(errno);
    return false;
  }
  committed_ = true;
  return true;
}

bool writeFileAtomically(const std::filesystem::path& folder, const std::string& name, std::string_view bytes,
                         std::string& error, AtomicFile::Replace replace) {
  AtomicFile file(folder, name, replace);
  if (file.write(bytes.data(), bytes.size()) && file.commit()) return true;
  error = file.error();
  return false;
}

}  // namespace pc
