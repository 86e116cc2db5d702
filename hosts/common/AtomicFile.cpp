#include "hosts/common/AtomicFile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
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

}  // namespace

AtomicFile::AtomicFile(const std::filesystem::path& folder, const std::string& name)
    : path_(folder / name), name_(name) {
  folder_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_ < 0) {
    fail(errno);
    return;
  }
  // Without O_EXCL, so that it can be given a name later.
  file_ = ::openat(folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
  if (file_ >= 0) {
    unnamed_ = true;
    return;
  }
  if (!noUnnamedFiles(errno)) {
    fail(errno);
    return;
  }
  openTemporaryName();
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
    ssize_t written = ::write(file_, bytes, size);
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

bool AtomicFile::nameFree(Replace replace) {
  if (!ok()) return false;
  struct stat standing {};
  if (::fstatat(folder_, name_.c_str(), &standing, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISLNK(standing.st_mode)) {
      fail("is a symbolic link, which is not followed");
      return false;
    }
    if (S_ISDIR(standing.st_mode)) {
      fail(EISDIR);
      return false;
    }
    if (replace == Replace::never) {
      nameTaken_ = true;
      fail(EEXIST);
      return false;
    }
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

bool AtomicFile::commitAs(const std::string& name, Replace replace) {
  // A name taken is the only failure after which the file may still be named.
  if (nameTaken_) {
    error_.clear();
    nameTaken_ = false;
  }
  if (!ok() || committed_) return false;
  name_ = name;
  path_ = path_.parent_path() / name;
  if (!nameFree(replace)) return false;
  return unnamed_ ? linkIntoPlace(replace) : renameIntoPlace(replace);
}

bool AtomicFile::linkIntoPlace(Replace replace) {
  // A link never replaces: with Replace::never a file that appeared since is kept.
  bool linked = link(name_);
  if (!linked && errno == EEXIST && replace == Replace::existing) {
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
    nameTaken_ = errno == EEXIST && replace == Replace::never;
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

bool AtomicFile::renameIntoPlace(Replace replace) {
  if (file_ >= 0) {
    int closed = ::close(file_);
    file_ = -1;
    if (closed != 0) {
      fail(errno);
      return false;
    }
  }
  // A rename replaces a link rather than writing through it; RENAME_NOREPLACE keeps a
  // file that appeared since.
  unsigned flags = replace == Replace::never ? RENAME_NOREPLACE : 0;
  if (::renameat2(folder_, temporaryName_.c_str(), folder_, name_.c_str(), flags) != 0) {
    nameTaken_ = errno == EEXIST;
    fail(errno);
    return false;
  }
  committed_ = true;
  return true;
}

bool AtomicFile::commit(Replace replace) { return commitAs(name_, replace); }

bool writeFileAtomically(const std::filesystem::path& folder, const std::string& name, std::string_view bytes,
                         std::string& error, AtomicFile::Replace replace) {
  AtomicFile file(folder, name);
  if (file.write(bytes.data(), bytes.size()) && file.commit(replace)) return true;
  error = file.error();
  return false;
}

}  // namespace pc
