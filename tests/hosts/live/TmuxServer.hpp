#pragma once
// A tmux server of the test's own (a private socket named with -L, no user
// configuration), detached, with one window whose single pane is an 80x25 terminal:
// a program runs in it, the test types into it, reads its screen and its state, and
// the server is killed with the object.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace hosttest {

class TmuxServer {
 public:
  // Starts the server with its pane running `sh script` in the folder.
  TmuxServer(const std::filesystem::path& folder, const std::filesystem::path& script);
  ~TmuxServer();
  TmuxServer(const TmuxServer&) = delete;
  TmuxServer& operator=(const TmuxServer&) = delete;

  bool started() const { return started_; }
  const std::string& startError() const { return startError_; }
  // The pane's screen as tmux shows it, one string a line, trailing spaces trimmed.
  std::vector<std::string> screenLines();
  // The pane's screen with its renditions (capture-pane -e): text and SGR sequences.
  std::string screenWithColours();
  // A tmux format of the pane, such as "#{alternate_on}".
  std::string paneFormat(const std::string& format);
  // Keys as send-keys takes them ("x", "C-c").
  void sendKeys(const std::string& keys);
  // A held key: the key and its repeats, one every interval, as a terminal's key repeat
  // types them. They go through one control-mode client, not a tmux command each, so
  // that the pace holds on a busy machine.
  void holdKey(const std::string& key, int repeats, std::chrono::milliseconds interval);
  // Bytes as the terminal would send them, such as a mouse report (send-keys -l).
  void sendBytes(const std::string& bytes);
  // Pastes the file's text into the pane, as a terminal's paste would type it.
  void paste(const std::filesystem::path& file);
  // The process that runs in the pane (the shell).
  std::optional<pid_t> panePid();

 private:
  std::string run(const std::vector<std::string>& arguments, int* status = nullptr);

  std::string socketName_;
  bool started_ = false;
  std::string startError_;
};

// The text without trailing spaces on each line, one string a line, at least `rows`
// lines (short ones padded with empty lines).
std::vector<std::string> trimmedLines(const std::string& text, size_t rows = 0);

}  // namespace hosttest
