#include "hosts/launch/InteractiveLoader.hpp"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "hosts/common/PrintableText.hpp"
#include "hosts/common/RunDemo.hpp"
#include "hosts/interactive/InteractiveModule.hpp"
#include "hosts/launch/ModuleFile.hpp"
#include "machine/Machine.hpp"
#include "platform/Host.hpp"

namespace pc {

namespace {

constexpr int cannotStart = 2;

// Whether others may change what the path holds: a folder or file writable by everyone.
bool writableByOthers(const std::filesystem::path& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) != 0 || (status.st_mode & S_IWOTH) != 0;
}

// The folders that may hold the module, in order.
std::vector<std::filesystem::path> moduleFolders() {
  std::vector<std::filesystem::path> folders;
  std::error_code error;
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    std::filesystem::path own = program.parent_path();
    if (!writableByOthers(own) && !(std::filesystem::exists(own / interactiveModuleName, error) &&
                                    writableByOthers(own / interactiveModuleName))) {
      folders.push_back(own);
    }
  }
  std::filesystem::path built = PCSIM_MODULE_FOLDER;
  if (folders.empty() || !std::filesystem::equivalent(folders.front(), built, error)) folders.push_back(built);
  return folders;
}

// The module, or none with the reason in problem.
void* openModule(std::string& problem) {
  std::error_code error;
  std::vector<std::filesystem::path> folders = moduleFolders();
  for (const std::filesystem::path& folder : folders) {
    std::filesystem::path candidate = folder / interactiveModuleName;
    if (!std::filesystem::exists(candidate, error)) continue;
    problem = moduleFileProblem(candidate);
    if (!problem.empty()) {
      problem = candidate.string() + " " + problem;
      return nullptr;
    }
    // Every symbol is bound at once, so a module that does not fit fails here and not
    // midway.
    void* module = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) problem = dlerror();
    return module;
  }
  problem = std::string("no ") + interactiveModuleName + " in " + folders.front().string();
  for (size_t i = 1; i < folders.size(); ++i) problem += " nor in " + folders[i].string();
  return nullptr;
}

}  // namespace

int startInteractive(int argc, char* argv[]) {
  std::string demoName = demoNameOf(argc, argv);
  std::string problem;
  void* module = openModule(problem);
  using Entry = decltype(&pcsimOpenInteractiveHost);
  Entry open = nullptr;
  if (module != nullptr) {
    auto* version = static_cast<const uint32_t*>(dlsym(module, interactiveVersionName));
    open = reinterpret_cast<Entry>(dlsym(module, interactiveModuleEntry));
    if (version == nullptr || open == nullptr) {
      problem =
          std::string("the module has no ") + (version == nullptr ? interactiveVersionName : interactiveModuleEntry);
      open = nullptr;
    } else if (*version != interactiveModuleVersion) {
      problem = "the module is of version " + std::to_string(*version) + ", this program needs version " +
                std::to_string(interactiveModuleVersion);
      open = nullptr;
    }
  }
  InteractiveModuleContext context{interactiveModuleVersion, &machine(), &lentPolls, demoName.c_str(), argc, argv};
  std::unique_ptr<Host> host(open != nullptr ? open(&context) : nullptr);
  if (open != nullptr && host == nullptr) problem = "the module refused this program's context";
  if (host == nullptr) {
    // The problem may repeat bytes of the module's file (the dynamic linker's error
    // names what the file asked for), the demo's name those of its command line.
    std::string line = printableText(demoName + ": cannot start the window and terminal: " + problem);
    std::fprintf(stderr, "%s\n", line.c_str());
    return cannotStart;
  }
  // The module stays loaded to the end: its signal handlers and exit handlers live in it.
  return runDemo(*host, argc, argv);
}

}  // namespace pc
