/*
 * Refuses an interactive run: points to the script variable on stderr and returns 2.
 */
#include "Interactive.hpp"

#include <cstdio>

namespace pc {

int runInteractive(int argc, char* argv[]) {
  (void)argc;
  std::fprintf(stderr,
               "%s: no screen is available yet; set PCSIM_SCRIPT to a script file to run it headless\n",
               argv[0]);
  return 2;
}

}  // namespace pc
