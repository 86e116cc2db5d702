#include "hosts/main/InteractiveLoader.hpp"

#include <dlfcn.h>

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "hosts/common/RunDemo.hpp"
#include "hosts/interactive/InteractiveModule.hpp"
#include "machine/Machine.hpp"
#include "platform/Host.hpp"

namespace pc {

namespace {

constexpr int cannotStart = 2;

// The folders of the program's own library search path, its run path among them, as
// the dynamic linker would search them for a library the program needs.
std::vector<std::filesystem::path> programSearchFolders() {
  void* program = dlopen(nullptr, RTLD_NOW);
  Dl_serinfo size{};
  if (program == nullptr || dlinfo(program, RTLD_DI_SERINFOSIZE, &size) != 0) return {};
  std::vector<std::max_align_t> storage(size.dls_size / sizeof(std::max_align_t) + 1);
  auto* info = reinterpret_cast<Dl_serinfo*>(storage.data());
  *info = size;
  if (dlinfo(program, RTLD_DI_SERINFO, info) != 0) return {};
  std::vector<std::filesystem::path> folders;
  for (unsigned int i = 0; i < info->dls_cnt; ++i) folders.emplace_back(info->dls_serpath[i].dls_name);
  return folders;
}

// The module is built next to the demos. It is looked for in the program's own folder
// first, then in the folders of the program's run path (which names the module's folder
// for programs built elsewhere, the tests' own), by full paths: a dlopen through a
// sanitizer's interceptor searches the interceptor's run path, not the program's.
void* openModule() {
  std::error_code error;
  std::vector<std::filesystem::path> folders;
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) folders.push_back(program.parent_path());
  for (const std::filesystem::path& folder : programSearchFolders()) folders.push_back(folder);
  for (const std::filesystem::path& folder : folders) {
    std::filesystem::path candidate = folder / interactiveModuleName;
    if (std::filesystem::exists(candidate, error)) return dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
  }
  return dlopen(interactiveModuleName, RTLD_NOW | RTLD_LOCAL);
}

}  // namespace

int startInteractive(int argc, char* argv[]) {
  std::string demoName = demoNameOf(argc, argv);
  // Every symbol is bound at once, so a module that does not fit fails here and not
  // midway.
  void* module = openModule();
  using Entry = decltype(&pcsimOpenInteractiveHost);
  Entry open = module != nullptr ? reinterpret_cast<Entry>(dlsym(module, interactiveModuleEntry)) : nullptr;
  if (open == nullptr) {
    std::fprintf(stderr, "%s: cannot start the window and terminal: %s\n", demoName.c_str(), dlerror());
    return cannotStart;
  }
  InteractiveModuleContext context{interactiveModuleVersion, &machine(), &pollsWithoutHost,
                                   demoName.c_str(),         argc,       argv};
  std::unique_ptr<Host> host(open(&context));
  if (host == nullptr) {
    std::fprintf(stderr, "%s: cannot start the window and terminal: %s is of another build\n", demoName.c_str(),
                 interactiveModuleName);
    return cannotStart;
  }
  // The module stays loaded to the end: its signal handlers and exit handlers live in it.
  return runDemo(*host, argc, argv);
}

}  // namespace pc
