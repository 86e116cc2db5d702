// The entry point of the interactive module: a demo's main() loads the module for an
// interactive run and calls this, by its plain C name.

#include "hosts/interactive/Interactive.hpp"

extern "C" __attribute__((visibility("default"))) int pcsimRunInteractive(int argc, char* argv[]) {
  return pc::runInteractive(argc, argv);
}
