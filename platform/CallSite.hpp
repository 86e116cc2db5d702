#pragma once
// The line of a program that calls one of the modules' routines that change the screen
// (putPixel, the palette's set operations): while the routine runs, the change watch
// knows it (machine/ChangeWatch.hpp), so that an inspector can tell which line of the
// program made a change. A routine takes it as a last parameter that its caller leaves
// out, `std::source_location where = std::source_location::current()`, which the
// compiler fills in with the caller's file and line. While nothing watches, it costs
// the test of one flag.

#include <source_location>

#include "machine/ChangeWatch.hpp"

class CallSite {
 public:
  explicit CallSite(const std::source_location& where) {
    if (pc::changeWatch.on) [[unlikely]] {
      pc::changeWatch.site = {where.file_name(), where.line()};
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
