#pragma once
// The line of a program that calls one of the modules' routines that change the screen
// (putPixel, the palette's set operations): while the routine runs, the change watch
// knows it (machine/ChangeWatch.hpp), so that an inspector can tell which line of the
// program made a change. A routine takes it as a last parameter that its caller leaves
// out, `CallerLine where = callerLine()`, which the compiler fills in with the caller's
// file and line (as std::source_location does, which not every library of the builds
// has). While nothing watches, it costs the test of one flag.

#include <cstdint>

#include "machine/ChangeWatch.hpp"

struct CallerLine {
  const char* file;
  uint32_t line;
};

// Called in a default argument, the file and line of the call that leaves it out.
constexpr CallerLine callerLine(const char* file = __builtin_FILE(), uint32_t line = __builtin_LINE()) {
  return {file, line};
}

class CallSite {
 public:
  explicit CallSite(CallerLine where) {
    if (pc::changeWatch.on) [[unlikely]] {
      pc::changeWatch.site = {where.file, where.line};
    }
  }
  ~CallSite() {
    if (pc::changeWatch.on) [[unlikely]] {
      pc::changeWatch.site = {};
    }
  }
  CallSite(const CallSite&) = delete;
  CallSite& operator=(const CallSite&) = delete;
};
