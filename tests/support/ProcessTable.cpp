/*
 * Finds a process's children by walking the numbered folders of /proc and reading the parent's
 * number from the stat line in each.
 */
#include "tests/support/ProcessTable.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

namespace pctest {

std::vector<pid_t> childrenOf(pid_t parent) {
  std::vector<pid_t> children;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    std::string name = entry.path().filename();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    // A process may end between the listing and this read; it then gives no line and is passed
    // over.
    if (!std::getline(stat, line)) continue;
    // pid (command) state ppid ...; the command may hold spaces and parentheses.
    size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    // From "12 (a) b) S 7" this keeps " S 7", so the parent read is 7.
    std::istringstream rest(line.substr(close + 1));
    std::string state;
    pid_t parentOfEntry = 0;
    rest >> state >> parentOfEntry;
    if (parentOfEntry == parent) children.push_back(pid_t(std::stoi(name)));
  }
  return children;
}

}  // namespace pctest
