#pragma once
// GIF files read back with giflib, for the tests of recordings: each frame as a viewer
// sees it (the canvas after drawing the frame over the ones before, transparent pixels
// keeping what was there), with what the file says about it.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace pctest {

struct GifFrame {
  std::vector<uint32_t> canvas;  // 0xRRGGBB, row after row, the whole picture
  int delayCs = 0;
  bool localTable = false;
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  int transparentIndex = -1;          // -1: none
  std::vector<uint8_t> localColours;  // 3 bytes an entry when localTable
  int minCodeSize = 0;                // the LZW data's first byte
};

struct Gif {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> globalColours;  // 3 bytes an entry, or empty
  std::vector<GifFrame> frames;
  std::string error;  // why it could not be read; empty when it could

  int totalCs() const;
  // The frame shown at the time, in hundredths of a second from the start.
  const GifFrame& frameAt(int centiseconds) const;
};

Gif readGif(const std::filesystem::path& path);
Gif readGif(const std::vector<uint8_t>& bytes);

}  // namespace pctest
