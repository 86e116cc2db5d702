// Fuzz target of the terminal key reader: any bytes, arriving in reads of any size,
// with the terminal quiet or not after each. Every keystroke it gives is one that a PC
// key gives (a character code, or 0 and a scan code), what it leaves for the next read
// is the unfinished end of what it was given and stays short, and once the terminal is
// quiet nothing is left. Overflow in the reading of parameters is caught by the
// sanitizers.

#include <cstdint>
#include <string>

#include "fuzz/FuzzCheck.hpp"
#include "fuzz/FuzzInput.hpp"
#include "hosts/terminal/TerminalKeys.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input(data, size);
  std::string pending;
  size_t consumed = 0;  // bytes taken so far
  size_t given = 0;     // bytes handed to the reader so far
  size_t keys = 0;
  while (!input.empty()) {
    uint8_t control = input.byte();
    bool quiet = (control & 1) != 0;
    std::string read = input.bytes(size_t(control >> 1) + 1);
    pending += read;
    given += read.size();
    size_t before = pending.size();
    std::string copy = pending;
    for (const pc::Keystroke& key : pc::takeTerminalKeys(pending, quiet)) {
      FUZZ_CHECK(key.character != 0 || key.scanCode != 0);
      ++keys;
    }
    // What is left is the end of what was there, unfinished.
    FUZZ_CHECK(pending.size() <= before);
    FUZZ_CHECK(copy.compare(before - pending.size(), pending.size(), pending) == 0);
    FUZZ_CHECK(!quiet || pending.empty());
    FUZZ_CHECK(pending.size() <= 64);
    consumed += before - pending.size();
    // A key takes at least one byte.
    FUZZ_CHECK(keys <= consumed);
  }
  FUZZ_CHECK(consumed + pending.size() == given);
  return 0;
}
