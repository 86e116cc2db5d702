/*
 * Runs the tmux command line against a server that is addressed by its socket name alone. The
 * constructor writes the configuration and starts the session, and later calls reach the same
 * server by passing that name again, so it must not change during the object's life. Typing,
 * screen reads and format queries each start a short tmux command through run(), while holdKey()
 * keeps one client open and feeds it commands on its input.
 */
#include "tests/hosts/live/TmuxServer.hpp"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/hosts/live/ChildProcess.hpp"

namespace hosttest {

namespace {

// The process id separates test processes that run at the same time, and the counter separates
// servers within one process: process 812 gets pcsim-hosts-812-0, then pcsim-hosts-812-1.
std::string uniqueSocketName() {
  static std::atomic<int> counter{0};
  return "pcsim-hosts-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

}  // namespace

TmuxServer::TmuxServer(const std::filesystem::path& folder, const std::filesystem::path& script)
    : socketName_(uniqueSocketName()) {
  // No status line, so that the pane has all 25 rows of the window.
  std::filesystem::path configuration = folder / "tmux.conf";
  // The unnamed stream is closed at the end of this statement, so the file is complete before tmux
  // reads it.
  std::ofstream(configuration) << "set -g status off\n";
  int status = -1;
  startError_ = run({"-f", configuration.string(), "new-session", "-d", "-x", "80", "-y", "25", "-c", folder.string(),
                     "sh " + script.string()},
                    &status);
  started_ = status == 0;
}

TmuxServer::~TmuxServer() { run({"kill-server"}); }

std::string TmuxServer::run(const std::vector<std::string>& arguments, int* status) {
  ProcessOptions options;
  options.arguments = {"tmux", "-L", socketName_};
  options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
  // Not nested in a tmux that the tests may run in.
  options.unsetVariables = {"TMUX", "TMUX_PANE"};
  options.setVariables = {{"TERM", "xterm"}};
  CommandResult result = runCommand(options);
  if (status != nullptr) *status = result.exitStatus;
  // Only a caller that passes a status gets the error text of a failed command. The others get its
  // standard output, so to them a failure can look like an empty screen or value.
  return status != nullptr && result.exitStatus != 0 ? result.errors : result.output;
}

std::vector<std::string> TmuxServer::screenLines() { return trimmedLines(run({"capture-pane", "-p"})); }

std::string TmuxServer::screenWithColours() { return run({"capture-pane", "-p", "-e"}); }

std::string TmuxServer::paneFormat(const std::string& format) {
  std::string value = run({"display-message", "-p", format});
  while (!value.empty() && value.back() == '\n') value.pop_back();
  return value;
}

void TmuxServer::sendKeys(const std::string& keys) { run({"send-keys", keys}); }

void TmuxServer::holdKey(const std::string& key, int repeats, std::chrono::milliseconds interval) {
  ProcessOptions options;
  options.arguments = {"tmux", "-L", socketName_, "-C", "attach-session"};
  options.unsetVariables = {"TMUX", "TMUX_PANE"};
  options.setVariables = {{"TERM", "xterm"}};
  options.pipeInput = true;
  ChildProcess client(options);
  // A held key repeats at its own rate: the input itself is timed, nothing waited for.
  auto due = std::chrono::steady_clock::now();
  // The due time advances from the previous due time, not from the moment of waking, so delays do
  // not add up: at 30 ms the keys are due at 0, 30 and 60 ms, even if the second goes out at 40.
  for (int repeat = 0; repeat < repeats; ++repeat) {
    std::this_thread::sleep_until(due);
    client.writeInput("send-keys " + key + "\n");
    due += interval;
  }
  // The end of its input makes the control-mode client exit, so this has to come before the wait.
  client.closeInput();
  client.waitForExit(std::chrono::seconds(20));
}

// With -l the text is not looked up as key names: "Enter" is typed as five letters.
void TmuxServer::sendBytes(const std::string& bytes) { run({"send-keys", "-l", bytes}); }

void TmuxServer::paste(const std::filesystem::path& file) {
  run({"load-buffer", "-b", "paste", file.string()});
  run({"paste-buffer", "-d", "-b", "paste"});
}

std::optional<pid_t> TmuxServer::panePid() {
  std::string value = paneFormat("#{pane_pid}");
  // std::stoi throws on text without a number, so an empty or non-numeric answer is turned into no
  // value first.
  if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  return pid_t(std::stoi(value));
}

std::vector<std::string> trimmedLines(const std::string& text, size_t rows) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    // A line of spaces only, or an empty one, gives npos, and npos + 1 wraps to 0, which erases
    // the whole line. For "ab  " the last other character is at 1, so erasing starts at 2.
    line.erase(line.find_last_not_of(' ') + 1);
    lines.push_back(line);
  }
  while (lines.size() < rows) lines.emplace_back();
  return lines;
}

}  // namespace hosttest
