#pragma once
// An X display of the test's own: Xvfb on a free display number (it tells the number
// it took through -displayfd once it takes connections), 1280x1024 at 24 bits, with no
// window manager. It is ended with the object.

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace hosttest {

class VirtualDisplay {
 public:
  // Starts the server, its messages going to xvfb.log in the folder; ready() says
  // whether it came up.
  explicit VirtualDisplay(const std::filesystem::path& folder);
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  bool ready() const { return !name_.empty(); }
  // The value for DISPLAY, ":N".
  const std::string& name() const { return name_; }
  pid_t pid() const { return pid_; }

  static constexpr int width = 1280;
  static constexpr int height = 1024;

 private:
  pid_t pid_ = -1;
  std::string name_;
};

// A DISPLAY value naming a display that no server runs on.
std::string absentDisplay();

}  // namespace hosttest
