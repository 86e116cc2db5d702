// Where a demo's main() finds the interactive module and what it refuses: a copy of a
// built demo (joysnap, which ends by itself) in a folder of the test's own, beside a
// module, a stand-in, a file cut short or none, run with no script. The module beside
// the program is loaded only while others cannot write to its folder; otherwise, and
// when there is none, the module of the build is, never one in the current folder or
// on LD_LIBRARY_PATH. A module that is not whole, or of another version, ends the run
// with a message and status 2 before any of it runs.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "hosts/interactive/InteractiveModule.hpp"
#include "tests/hosts/live/ChildProcess.hpp"
#include "tests/support/ScriptRun.hpp"

namespace hosttest {
namespace {

namespace fs = std::filesystem;

enum class Beside { nothing, builtModule, standIn, otherVersion, firstHalf, headerOnly, empty, text };

struct LoaderCase {
  const char* name;
  mode_t folderMode;  // of the folder the demo is copied to
  Beside beside;      // what lies there as libpcsim-interactive.so
  bool standInInCurrentFolder;
  const char* libraryPath;  // LD_LIBRARY_PATH, "." for the current folder's full path; null: unset
  int exitStatus;
  // Standard error; PROGRAM stands for the copied demo's name, MODULE for the module beside
  // it, SIZE for its size and WHOLE for the size of the built module.
  const char* errors;
};

void PrintTo(const LoaderCase& c, std::ostream* out) { *out << c.name; }

const char* const standInRuns = "the stand-in module runs\n";

const LoaderCase loaderCases[] = {
    {"TheBuiltModuleBeside", 0755, Beside::builtModule, false, nullptr, 0, ""},
    {"AModuleBesideInAFolderOfTheOwner", 0755, Beside::standIn, false, nullptr, 42, standInRuns},
    {"AModuleBesideInAFolderAnyoneCanWrite", 0777, Beside::standIn, false, nullptr, 0, ""},
    {"AModuleBesideInAFolderLikeTmp", 01777, Beside::standIn, false, nullptr, 0, ""},
    {"NoneBesideAndOneInTheCurrentFolder", 0755, Beside::nothing, true, nullptr, 0, ""},
    {"AnEmptyElementOfLdLibraryPath", 0755, Beside::nothing, true, ":", 0, ""},
    {"TheCurrentFolderOnLdLibraryPath", 0755, Beside::nothing, true, ".", 0, ""},
    {"AModuleOfAnotherVersion", 0755, Beside::otherVersion, false, nullptr, 2,
     "PROGRAM: cannot start the window and terminal: the module is of version 3, this program needs version 2\n"},
    {"AModuleCutInHalf", 0755, Beside::firstHalf, false, nullptr, 2,
     "PROGRAM: cannot start the window and terminal: MODULE is cut short: SIZE bytes, WHOLE needed\n"},
    {"AModuleOfOnlyItsHeader", 0755, Beside::headerOnly, false, nullptr, 2,
     "PROGRAM: cannot start the window and terminal: MODULE is cut short: SIZE bytes, WHOLE needed\n"},
    {"AnEmptyModule", 0755, Beside::empty, false, nullptr, 2,
     "PROGRAM: cannot start the window and terminal: MODULE is not a shared library (no ELF header)\n"},
    {"TextAsTheModule", 0755, Beside::text, false, nullptr, 2,
     "PROGRAM: cannot start the window and terminal: MODULE is not a shared library (no ELF header)\n"},
};

std::string fileBytes(const fs::path& path) { return readWholeFile(path); }

void writeBytes(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

class ModuleLoadingTest : public testing::TestWithParam<LoaderCase> {
 protected:
  void TearDown() override {
    if (HasFailure()) {
      std::cerr << "files of the run kept in " << root_ << "\n";
      return;
    }
    if (!root_.empty()) {
      fs::permissions(root_ / "program", fs::perms(0755));
      fs::remove_all(root_);
    }
  }
  fs::path root_;
};

INSTANTIATE_TEST_SUITE_P(Cases, ModuleLoadingTest, testing::ValuesIn(loaderCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(ModuleLoadingTest, LoadsOnlyAWholeModuleFromTheProgramsOwnOrTheBuildsFolder) {
  const LoaderCase& c = GetParam();
  root_ = pctest::freshFolder();
  fs::path programFolder = root_ / "program";
  fs::path currentFolder = root_ / "current";
  fs::create_directories(programFolder);
  fs::create_directories(currentFolder);
  fs::path program = programFolder / "joysnap";
  fs::copy_file(pctest::demoPath("joysnap"), program);

  std::string built = fileBytes(BUILT_MODULE);
  ASSERT_GT(built.size(), 1000u);
  fs::path module = programFolder / pc::interactiveModuleName;
  std::string beside;
  switch (c.beside) {
    case Beside::nothing: break;
    case Beside::builtModule: beside = built; break;
    case Beside::standIn: beside = fileBytes(STAND_IN_MODULE); break;
    case Beside::otherVersion: beside = fileBytes(OTHER_VERSION_MODULE); break;
    case Beside::firstHalf: beside = built.substr(0, built.size() / 2); break;
    case Beside::headerOnly: beside = built.substr(0, 64); break;
    case Beside::empty: break;
    case Beside::text: beside = "not a library\n"; break;
  }
  if (c.beside != Beside::nothing) writeBytes(module, beside);
  if (c.standInInCurrentFolder) fs::copy_file(STAND_IN_MODULE, currentFolder / pc::interactiveModuleName);
  fs::permissions(programFolder, fs::perms(c.folderMode));

  ProcessOptions options;
  options.arguments = {program.string()};
  options.workingFolder = currentFolder;
  options.unsetVariables = {"PCSIM_SCRIPT", "DISPLAY", "WAYLAND_DISPLAY", "LD_LIBRARY_PATH"};
  options.setVariables = {{"PCSIM_DISPLAY", "none"}};
  if (c.libraryPath != nullptr) {
    std::string path = c.libraryPath == std::string(".") ? currentFolder.string() : c.libraryPath;
    options.setVariables.push_back({"LD_LIBRARY_PATH", path});
  }
  CommandResult result = runCommand(options);

  std::string expected = c.errors;
  replaceAll(expected, "PROGRAM", program.filename().string());
  replaceAll(expected, "MODULE", module.string());
  replaceAll(expected, "SIZE", std::to_string(beside.size()));
  replaceAll(expected, "WHOLE", std::to_string(built.size()));
  EXPECT_EQ(result.exitStatus, c.exitStatus) << result.errors;
  EXPECT_EQ(result.errors, expected);
  if (c.exitStatus == 0) {
    EXPECT_NE(result.output.find("Joystick A"), std::string::npos) << result.output;
  }
}

}  // namespace
}  // namespace hosttest
