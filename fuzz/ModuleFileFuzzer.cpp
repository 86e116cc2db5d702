// Fuzz target of the check that a demo makes of the interactive module's file before
// the dynamic linker maps it (hosts/launch/ModuleFile.hpp). Any bytes give either no
// problem or one line that says what is wrong, printable ASCII only, however the
// offsets and sizes in the tables overflow or point outside the bytes.
//
// The corpus starts from a small shared object (1720 bytes: a constant and a relocated
// pointer exported, a DT_NEEDED, DT_SONAME and DT_RUNPATH) made with
//   g++ -shared -fPIC -nostdlib -O2 -s -Wl,--build-id=none -Wl,-z,noseparate-code
//       -Wl,--hash-style=both -Wl,-z,norelro -Wl,-soname,libtiny.so -Wl,-rpath,lib
//       -Wl,--enable-new-dtags -Wl,--no-as-needed -lc
// from two lines, extern "C" const unsigned pcsimInteractiveVersion = 2 and
// extern "C" const void* const pcsimSelf = &pcsimSelf; and from two copies of it, one
// cut short and one whose DT_NEEDED points past its string table.

#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.hpp"
#include "hosts/launch/ModuleFile.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string problem = pc::moduleBytesProblem(std::string_view(reinterpret_cast<const char*>(data), size));
  for (char c : problem) FUZZ_CHECK(c >= 0x20 && c < 0x7F);
  return 0;
}
