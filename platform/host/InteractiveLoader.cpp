#include "host/InteractiveLoader.hpp"

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace pc {

namespace {

constexpr int cannotStart = 2;

// The module is built next to the demos. It is looked for in the program's own folder
// first, by a path made from the program's file, since a dlopen through a sanitizer's
// interceptor does not see the program's run path; then through the run path, which
// names the module's folder for programs built elsewhere (the tests' own).
void* openModule() {
  std::error_code error;
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    std::filesystem::path beside = program.parent_path() / interactiveModuleName;
    if (std::filesystem::exists(beside, error)) return dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL);
  }
  return dlopen(interactiveModuleName, RTLD_NOW | RTLD_LOCAL);
}

}  // namespace

int startInteractive(int argc, char* argv[]) {
  // Every symbol is bound at once, so a module that does not fit fails here and not
  // midway.
  void* module = openModule();
  using Entry = int (*)(int, char*[]);
  Entry run = module != nullptr ? reinterpret_cast<Entry>(dlsym(module, "pcsimRunInteractive")) : nullptr;
  if (run == nullptr) {
    const char* name = argc > 0 ? argv[0] : "demo";
    std::fprintf(stderr, "%s: cannot start the window and terminal: %s\n", name, dlerror());
    return cannotStart;
  }
  // The module stays loaded to the end: its signal handlers and exit handlers live in it.
  return run(argc, argv);
}

}  // namespace pc
