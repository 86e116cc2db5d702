// The GIF encoder of the page's Record GIF as a WebAssembly module of its own
// (gif-encoder.wasm), the native encoder (hosts/recording/GifEncoder.hpp) built once
// for every page of the site instead of into each demo's: the page's host chooses the
// frames (BrowserRecording.hpp) and hands each screen over, web/recording.js copies it
// into this module's memory and calls the functions below, and takes the finished file
// from it.
//
// One recording at a time: pcsimGifStart, then for each frame the screen written at
// pcsimGifScreen() and pcsimGifAdd, then pcsimGifFinish, after which pcsimGifBytes()
// and pcsimGifSize() hold the file until the next start. Times are microseconds of the
// run's virtual clock, as doubles (exact to 2^53).

#include <cstdint>
#include <memory>
#include <vector>

#include "hosts/recording/GifEncoder.hpp"

namespace {

pc::ScreenCopy screen;
std::vector<uint8_t> bytes;
std::unique_ptr<pc::GifEncoder> encoder;

}  // namespace

extern "C" {
// The size of a screen as the page hands it over, which must match the page's own.
__attribute__((export_name("pcsimGifScreenBytes"))) size_t pcsimGifScreenBytes() { return sizeof screen; }
__attribute__((export_name("pcsimGifScreen"))) pc::ScreenCopy* pcsimGifScreen() { return &screen; }

__attribute__((export_name("pcsimGifStart"))) void pcsimGifStart(int width, int height, double startUs) {
  bytes.clear();
  encoder = std::make_unique<pc::GifEncoder>(pc::RecordingSize{width, height}, uint64_t(startUs),
                                             [](const uint8_t* data, size_t count) {
                                               bytes.insert(bytes.end(), data, data + count);
                                               return true;
                                             });
}

__attribute__((export_name("pcsimGifAdd"))) void pcsimGifAdd(double startUs) {
  if (encoder) encoder->add(screen, uint64_t(startUs));
}

// Whether the file is whole.
__attribute__((export_name("pcsimGifFinish"))) int pcsimGifFinish(double endUs) {
  if (!encoder) return 0;
  bool finished = encoder->finish(uint64_t(endUs));
  encoder.reset();
  return finished ? 1 : 0;
}

__attribute__((export_name("pcsimGifBytes"))) const uint8_t* pcsimGifBytes() { return bytes.data(); }
__attribute__((export_name("pcsimGifSize"))) size_t pcsimGifSize() { return bytes.size(); }
}
