#pragma once
// A watch on the changes a program makes to what the screen shows: every byte written
// into video memory (through a far pointer, a block fill or copy, the BIOS drawing
// text in mode 13h) and every component written to a DAC entry (port 3C9h). Off, as it
// is unless a host turns it on, it costs the test of one flag at each write; on, each
// change is made and then handed to the watcher, so that a host can show it, count it,
// or hold the program there before its next change (one change at a time).

#include <cstdint>

#include "machine/VideoMemory.hpp"

namespace pc {

// The line of the program whose call made a change, where the program's modules tell
// it (platform/CallSite.hpp): its file from the project's root, and its line; no file
// for a change made otherwise (a program's own far-pointer write).
struct ChangeSite {
  const char* file = nullptr;
  uint32_t line = 0;
  friend bool operator==(const ChangeSite&, const ChangeSite&) = default;
};

struct Change {
  enum class Kind : uint8_t { video, dac };
  Kind kind = Kind::video;
  uint16_t at = 0;        // video: the offset in the window; dac: the entry's index
  uint8_t component = 0;  // dac: 0 red, 1 green, 2 blue
  uint8_t before = 0;
  uint8_t after = 0;
  ChangeSite site;
  friend bool operator==(const Change&, const Change&) = default;
};

struct ChangeWatch {
  bool on = false;
  void (*watcher)(const Change& change, void* context) = nullptr;
  void* context = nullptr;
  ChangeSite site;  // of the module's call in progress, while the watch is on
};

// The one watch of the process, beside the video window it watches.
extern ChangeWatch changeWatch;

// Writes value into byte, a byte of any segment, and hands the watcher the change when
// the byte is in video memory. Called only while the watch is on.
void writeWatched(uint8_t* byte, uint8_t value);

// Writes value into a byte of video memory, through the watch when it is on.
inline void writeVideoByte(uint8_t* byte, uint8_t value) {
  if (changeWatch.on) [[unlikely]] {
    writeWatched(byte, value);
  } else {
    *byte = value;
  }
}

}  // namespace pc
