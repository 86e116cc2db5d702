// Reading a script file: a regular file or a pipe (so that `PCSIM_SCRIPT=/dev/stdin`
// and process substitution work), never a folder or a device, and never more than the
// limits, so that an endless source cannot grow memory without bound.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "hosts/runs/Script.hpp"

namespace pc {

std::variant<std::string, ScriptError> readScriptFile(const std::string& path) {
  auto cannotRead = [](const std::string& reason) { return ScriptError{0, "cannot read the script: " + reason}; };
  int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return cannotRead(std::strerror(errno));
  struct stat status {};
  if (::fstat(file, &status) != 0 || !(S_ISREG(status.st_mode) || S_ISFIFO(status.st_mode))) {
    ::close(file);
    return cannotRead(S_ISDIR(status.st_mode) ? std::strerror(EISDIR) : "not a regular file or a pipe");
  }
  std::string text;
  int line = 1;
  size_t lineStart = 0;
  char buffer[65536];
  for (;;) {
    ssize_t got = ::read(file, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      int readError = errno;
      ::close(file);
      return cannotRead(std::strerror(readError));
    }
    if (got == 0) break;
    size_t from = text.size();
    text.append(buffer, size_t(got));
    for (size_t at = from; at < text.size(); ++at) {
      if (text[at] != '\n') continue;
      if (at - lineStart > maxScriptLineBytes) break;
      ++line;
      lineStart = at + 1;
    }
    // A line that runs on past the limit, ended or not yet, stops the reading there.
    size_t lineEnd = std::min(text.find('\n', lineStart), text.size());
    if (lineEnd - lineStart > maxScriptLineBytes) {
      ::close(file);
      return ScriptError{line, lineTooLong};
    }
    if (text.size() > maxScriptBytes) {
      ::close(file);
      // The line on which the limit falls.
      return ScriptError{1 + int(std::count(text.begin(), text.begin() + maxScriptBytes, '\n')), scriptTooLong};
    }
  }
  ::close(file);
  return text;
}

}  // namespace pc
