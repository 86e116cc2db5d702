#include "host/InteractiveLoader.hpp"

#include <dlfcn.h>

#include <cstdio>

namespace pc {

namespace {
constexpr int cannotStart = 2;
}

int startInteractive(int argc, char* argv[]) {
  // Found through the program's run path, which names the folder of the module; every
  // symbol is bound at once, so a module that does not fit fails here and not midway.
  void* module = dlopen(interactiveModuleName, RTLD_NOW | RTLD_LOCAL);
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
