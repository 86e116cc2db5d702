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

}  // namespace

AtomicFile::AtomicFile(const std::filesystem::path& folder, const std::string& name)
    : path_(folder / name), name_(name) {
  folder_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_ < 0) {
    fail(errno);
    return;
  }
  std::mt19937_64 random(std::random_device{}() ^ uint64_t(::getpid()) << 32);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = temporaryNameFor(name, random);
    // O_EXCL makes a new file, never one reached through a link.
    file_ = ::openat(folder_, candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (file_ >= 0) {
      temporaryName_ = candidate;
      return;
    }
    if (errno != EEXIST) break;
  }
  fail(errno);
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

bool AtomicFile::commit(Replace replace) {
  if (!ok()) return false;
  int closed = ::close(file_);
  file_ = -1;
  if (closed != 0) {
    fail(errno);
    return false;
  }
  if (!nameFree(replace)) return false;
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

bool writeFileAtomically(const std::filesystem::path& folder, const std::string& name, std::string_view bytes,
                         std::string& error, AtomicFile::Replace replace) {
  AtomicFile file(folder, name);
  if (file.write(bytes.data(), bytes.size()) && file.commit(replace)) return true;
  error = file.error();
  return false;
}

}  // namespace pc
