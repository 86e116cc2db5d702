#pragma once
// Things other than regular files for tests to stand where a host writes a file:
// FIFOs with and without a reader, sockets, device nodes of the test's own, and a
// listing of a folder that tells them apart.

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace pctest {

inline bool makeFifo(const std::filesystem::path& at) { return ::mkfifo(at.c_str(), 0666) == 0; }

// A socket bound at the path, closed again: what stays is its entry in the folder.
inline bool makeSocket(const std::filesystem::path& at) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (at.string().size() >= sizeof address.sun_path) return false;
  std::strcpy(address.sun_path, at.c_str());
  int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  bool bound = socket >= 0 && ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  if (socket >= 0) ::close(socket);
  return bound;
}

// A device node of the test's own (S_IFCHR or S_IFBLK), where one can be made: only the
// superuser can, and the file system may not let a character device be opened. A
// block device is never opened. The test skips what it cannot make.
inline bool makeDevice(const std::filesystem::path& at, mode_t kind, dev_t device) {
  if (::geteuid() != 0 || ::mknod(at.c_str(), kind | 0666, device) != 0) return false;
  if (S_ISBLK(kind)) return true;
  int opened = ::open(at.c_str(), O_WRONLY | O_CLOEXEC);
  if (opened >= 0) ::close(opened);
  return opened >= 0;
}

// The read end of a FIFO, opened without waiting for a writer; what a writer writes
// stays in the pipe's buffer (64 KiB) until the test reads it.
class FifoReader {
 public:
  explicit FifoReader(const std::filesystem::path& at) : file_(::open(at.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {}
  ~FifoReader() { close(); }
  FifoReader(const FifoReader&) = delete;
  FifoReader& operator=(const FifoReader&) = delete;
  bool ok() const { return file_ >= 0; }
  // Makes the pipe's buffer hold at least the bytes given (up to 1 MiB for anyone), so
  // that a writer of that much need not wait for the test to read.
  bool holdAtLeast(int bytes) { return ::fcntl(file_, F_SETPIPE_SZ, bytes) >= bytes; }
  std::string readAll() {
    std::string got;
    char bytes[4096];
    for (ssize_t count; (count = ::read(file_, bytes, sizeof bytes)) > 0;) got.append(bytes, size_t(count));
    return got;
  }
  void close() {
    if (file_ >= 0) ::close(file_);
    file_ = -1;
  }

 private:
  int file_;
};

inline std::string contentsOfFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// What stands in a folder: "file CONTENTS", "folder", "FIFO", "socket", "character
// device", "block device", "link -> TARGET" (the folder's own path in it as FOLDER);
// the entries of a folder in it are listed too, as ITS-NAME/NAME.
inline std::map<std::string, std::string> listing(const std::filesystem::path& root, const std::string& prefix = "") {
  std::map<std::string, std::string> entries;
  for (const auto& entry : std::filesystem::directory_iterator(root / prefix)) {
    std::string name = prefix + entry.path().filename().string();
    struct stat standing {};
    ::lstat(entry.path().c_str(), &standing);
    mode_t mode = standing.st_mode;
    if (S_ISLNK(mode)) {
      std::string linked = std::filesystem::read_symlink(entry.path()).string();
      if (linked.rfind(root.string(), 0) == 0) linked = "FOLDER" + linked.substr(root.string().size());
      entries[name] = "link -> " + linked;
    } else if (S_ISDIR(mode)) {
      entries[name] = "folder";
      entries.merge(listing(root, name + "/"));
    } else {
      entries[name] = S_ISREG(mode)    ? "file " + contentsOfFile(entry.path())
                      : S_ISFIFO(mode) ? "FIFO"
                      : S_ISSOCK(mode) ? "socket"
                      : S_ISCHR(mode)  ? "character device"
                                       : "block device";
    }
  }
  return entries;
}

}  // namespace pctest
