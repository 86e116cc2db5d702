#pragma once
// End-to-end runs of the built demos: a demo started with a script in PCSIM_SCRIPT and
// a fresh output folder in PCSIM_OUT, its exit status and output kept, its snapshots
// read back.

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace pctest {

struct Point {
  int x;
  int y;
  friend bool operator==(const Point&, const Point&) = default;
  friend bool operator<(const Point& a, const Point& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; }
};

struct Snapshot {
  std::vector<uint8_t> vram;  // 65536 bytes
  std::vector<uint8_t> dac;   // 768 bytes
  std::string text;           // 25 lines of 80 characters, each with "\n"
  std::string json;
  int imageWidth = 0;
  int imageHeight = 0;
  std::vector<uint32_t> image;  // 0xRRGGBB, row after row

  uint8_t pixel(int x, int y) const { return vram[size_t(y) * 320 + x]; }
  // Row 1 to 25 of the text screen, 80 characters.
  std::string textRow(int row) const { return text.substr(size_t(row - 1) * 81, 80); }
  // A number or true/false of the JSON state; "cursor" gives the column, "cursorRow" the row.
  long long number(const std::string& key) const;
  // The points of the visible screen (y * 320 + x < 64000) whose palette index is colour.
  std::vector<Point> pixelsOfColour(uint8_t colour) const;
  // The points of the visible screen whose palette index is not 0.
  std::vector<Point> litPixels() const;
};

// Reads a PNG file into a snapshot's picture (imageWidth, imageHeight, image).
bool readPng(const std::filesystem::path& path, Snapshot& snapshot);

// The run's folder (script and snapshots) is removed with the object, unless the test
// has failed: then it stays for a person to look at, and its path is printed.
struct ScriptRun {
  ScriptRun() = default;
  ScriptRun(ScriptRun&& other) noexcept;
  ScriptRun& operator=(ScriptRun&&) = delete;
  ~ScriptRun();

  int exitStatus = -1;
  std::string standardOutput;
  std::string standardError;
  std::filesystem::path folder;

  bool hasSnapshot(const std::string& name) const;
  // Reads the snapshot NAME; a missing or short file fails the calling test.
  Snapshot snapshot(const std::string& name) const;
};

// Runs build/bin/DEMO with the script text and the given arguments; a run that takes
// longer than a minute of wall time is killed and reported with status -1.
ScriptRun runDemo(const std::string& demo, const std::string& script, const std::vector<std::string>& arguments = {});

// Limits of the demo's process, for runs that meet a full disk.
struct RunLimits {
  long long fileSizeBytes = -1;  // the largest file it may write (-1: no limit)
};

// Runs the demo with an environment of its own: PCSIM_SCRIPT and PCSIM_OUT are set
// only as given (an empty value leaves the variable out).
ScriptRun runDemoWith(const std::string& demo, const std::string& scriptPath, const std::string& outputFolder,
                      const std::vector<std::string>& arguments = {}, const RunLimits& limits = {});

// A fresh, empty folder for a test's files.
std::filesystem::path freshFolder();

// The path of a program to run: in the folder that preferDemoFolder named, if it is
// there; else the demo of the build (build/bin/NAME); else a program built for the tests
// only (build/tests/bin/NAME).
std::filesystem::path demoPath(const std::string& demo);

// Makes demoPath look in folder first, for a test program whose tests run programs of
// their own under the demos' names (the guide's example beside a reader's copy of it).
void preferDemoFolder(const std::filesystem::path& folder);

}  // namespace pctest
