/*
 * Runs a program as a child process under a deadline and gathers what it leaves: exit status,
 * captured output and the snapshot files in its folder. runDemo puts the script into a fresh
 * folder and hands over to runDemoWith, which forks, prepares the child's environment and limits,
 * and returns a ScriptRun. That object owns the folder, so snapshots must be read while it lives.
 * A wrong or missing snapshot file becomes a test failure, while vram, dac and text still get
 * their full size, which keeps later pixel and row lookups in range.
 */
#include "tests/support/ScriptRun.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/Waiting.hpp"

namespace pctest {

namespace {

// A file that cannot be opened reads as an empty string; snapshot() notices that by the size.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

}  // namespace

bool readPng(const std::filesystem::path& path, Snapshot& snapshot) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  // libpng converts to 3 bytes a pixel, so 12h 34h 56h becomes 0x123456. The snapshot changes only
  // after the whole read has succeeded.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return false;
  snapshot.imageWidth = int(image.width);
  snapshot.imageHeight = int(image.height);
  snapshot.image.resize(size_t(image.width) * image.height);
  for (size_t i = 0; i < snapshot.image.size(); ++i) {
    snapshot.image[i] = uint32_t(bytes[3 * i]) << 16 | uint32_t(bytes[3 * i + 1]) << 8 | bytes[3 * i + 2];
  }
  return true;
}

long long Snapshot::number(const std::string& key) const {
  std::string wanted = key == "cursorRow" ? "cursor" : key;
  size_t at = json.find("\"" + wanted + "\":");
  if (at == std::string::npos) {
    ADD_FAILURE() << "no " << key << " in " << json;
    return -1;
  }
  // Skips the key, its two quotes and the colon. In "cursor": [12, 5] the first number is 12, the
  // column; for cursorRow the search goes on behind the comma and finds 5. stoll ignores the JSON
  // text that follows the digits.
  std::string rest = json.substr(at + wanted.size() + 3);
  size_t start = rest.find_first_not_of(" [");
  if (rest.compare(start, 4, "true") == 0) return 1;
  if (rest.compare(start, 5, "false") == 0) return 0;
  if (key == "cursorRow") start = rest.find_first_not_of(" ", rest.find(',', start) + 1);
  return std::stoll(rest.substr(start));
}

std::vector<Point> Snapshot::pixelsOfColour(uint8_t colour) const {
  std::vector<Point> points;
  for (int i = 0; i < 64000; ++i) {
    if (vram[i] == colour) points.push_back({i % 320, i / 320});
  }
  return points;
}

std::vector<Point> Snapshot::litPixels() const {
  std::vector<Point> points;
  for (int i = 0; i < 64000; ++i) {
    if (vram[i] != 0) points.push_back({i % 320, i / 320});
  }
  return points;
}

ScriptRun::ScriptRun(ScriptRun&& other) noexcept
    : exitStatus(other.exitStatus),
      standardOutput(std::move(other.standardOutput)),
      standardError(std::move(other.standardError)),
      folder(std::move(other.folder)) {
  // A moved-from path has no guaranteed value; clearing it keeps the other object's destructor
  // from deleting the folder that this one now owns.
  other.folder.clear();
}

ScriptRun::~ScriptRun() {
  if (folder.empty()) return;
  if (::testing::Test::HasFailure()) {
    std::fprintf(stderr, "the files of the failed run stay in %s\n", folder.c_str());
    return;
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

bool ScriptRun::hasSnapshot(const std::string& name) const {
  return std::filesystem::exists(folder / (name + ".json"));
}

Snapshot ScriptRun::snapshot(const std::string& name) const {
  Snapshot s;
  s.vram.assign(65536, 0);
  std::string vram = readFile(folder / (name + ".vram"));
  std::string dac = readFile(folder / (name + ".dac"));
  EXPECT_EQ(vram.size(), 65536u) << "snapshot " << name << " in " << folder;
  EXPECT_EQ(dac.size(), 768u) << "snapshot " << name;
  // A vram of the wrong size is dropped whole and the zeros stay; dac and text are padded or cut
  // instead.
  if (vram.size() == 65536) s.vram.assign(vram.begin(), vram.end());
  s.dac.assign(dac.begin(), dac.end());
  s.dac.resize(768);
  s.text = readFile(folder / (name + ".txt"));
  EXPECT_EQ(s.text.size(), 25u * 81u) << "snapshot " << name;
  s.text.resize(25 * 81, ' ');
  s.json = readFile(folder / (name + ".json"));
  EXPECT_TRUE(readPng(folder / (name + ".png"), s)) << "snapshot " << name;
  return s;
}

std::filesystem::path freshFolder() {
  static std::atomic<int> counter{0};
  // The process id separates test programs that run at once, the counter the calls within one;
  // remove_all clears what an earlier process with the same id left.
  std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                 ("pcsim-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

namespace {

std::filesystem::path& preferredDemoFolder() {
  static std::filesystem::path folder;
  return folder;
}

}  // namespace

void preferDemoFolder(const std::filesystem::path& folder) { preferredDemoFolder() = folder; }

std::filesystem::path demoPath(const std::string& demo) {
  for (const std::filesystem::path& folder : {preferredDemoFolder(), std::filesystem::path(PCSIM_BIN_DIR)}) {
    if (folder.empty()) continue;
    std::filesystem::path program = folder / demo;
    if (std::filesystem::exists(program)) return program;
  }
  return std::filesystem::path(PCSIM_TEST_BIN_DIR) / demo;
}

ScriptRun runDemoWith(const std::string& demo, const std::string& scriptPath, const std::string& outputFolder,
                      const std::vector<std::string>& arguments, const RunLimits& limits) {
  ScriptRun run;
  run.folder = outputFolder;
  std::filesystem::path logs = freshFolder();
  std::string program = demoPath(demo).string();
  std::vector<char*> argv;
  argv.push_back(program.data());
  // execv wants writable char pointers, and argv points into these strings, so neither args nor
  // program may change after argv is filled.
  std::vector<std::string> args = arguments;
  for (std::string& argument : args) argv.push_back(argument.data());
  argv.push_back(nullptr);

  pid_t child = fork();
  if (child == 0) {
    int out = open((logs / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open((logs / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int in = open("/dev/null", O_RDONLY);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    // Variables inherited from the test's own environment must not reach the demo.
    unsetenv("PCSIM_SCRIPT");
    unsetenv("PCSIM_OUT");
    if (!scriptPath.empty()) setenv("PCSIM_SCRIPT", scriptPath.c_str(), 1);
    if (!outputFolder.empty()) setenv("PCSIM_OUT", outputFolder.c_str(), 1);
    if (limits.fileSizeBytes >= 0) {
      // A write past the limit then fails with EFBIG, as on a full disk, instead of
      // ending the process with SIGXFSZ.
      rlimit fileSize{rlim_t(limits.fileSizeBytes), rlim_t(limits.fileSizeBytes)};
      setrlimit(RLIMIT_FSIZE, &fileSize);
      // The ignored signal and the limit both survive execv. The limit also covers the redirected
      // stdout and stderr, which are files too.
      signal(SIGXFSZ, SIG_IGN);
    }
    execv(program.c_str(), argv.data());
    // Reached only when execv fails; _exit skips the exit handlers and stdio buffers copied from
    // the test process.
    _exit(127);
  }
  int status = 0;
  // With WNOHANG, waitpid gives 0 while the child still runs. After the deadline the killed child
  // is waited for as well, so that no zombie stays.
  if (!eventually([&] { return waitpid(child, &status, WNOHANG) != 0; }, std::chrono::seconds(60), 2ms)) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    ADD_FAILURE() << demo << " did not end within a minute";
    status = -1;
  }
  // A timeout leaves exitStatus at -1. A child ended by a signal gives 128 plus its number, so 139
  // for signal 11.
  if (status != -1) run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.standardOutput = readFile(logs / "stdout");
  run.standardError = readFile(logs / "stderr");
  std::filesystem::remove_all(logs);
  return run;
}

ScriptRun runDemo(const std::string& demo, const std::string& script, const std::vector<std::string>& arguments) {
  std::filesystem::path folder = freshFolder();
  std::filesystem::path scriptPath = folder / "run.script";
  // The temporary stream closes at the end of this statement, so the script is complete on disk
  // before the demo starts.
  std::ofstream(scriptPath) << script;
  return runDemoWith(demo, scriptPath.string(), folder.string(), arguments);
}

}  // namespace pctest
