// A recording's file telling its growth: at each write that passes another step of
// bytes, with the size so far, and the file whole at the end.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "hosts/recording/Recording.hpp"
#include "machine/Machine.hpp"
#include "tests/support/FreshMachine.hpp"
#include "tests/support/GifReading.hpp"

namespace {

using RecordingGrowthTest = pctest::FreshMachineTest;

TEST_F(RecordingGrowthTest, TellsEachStepOfGrowthOnce) {
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("recording-test-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  pc::Machine& m = pc::machine();
  m.vga.setMode(pc::graphicsMode, false);
  std::vector<uint64_t> told;
  pc::Recording::Options options;
  options.folder = folder;
  options.fileName = "noise.gif";
  options.whenFull = pc::EncoderThread::WhenFull::wait;
  options.onGrowth = [&](uint64_t bytes) { told.push_back(bytes); };
  options.growthStepBytes = 200'000;
  std::string error;
  auto recording = pc::Recording::start(m, 0, options, error);
  ASSERT_NE(recording, nullptr) << error;
  // Noise: each frame about 70 KB, whatever the encoder does.
  uint32_t seed = 5;
  for (int k = 1; k <= 100; ++k) {
    for (int i = 0; i < pc::screenBytes; ++i)
      m.vga.videoWindow[size_t(i)] = uint8_t((seed = seed * 1103515245u + 12345u) >> 24);
    recording->observe(m, uint64_t(k) * 20000);
  }
  ASSERT_TRUE(recording->finish(101 * 20000, error)) << error;
  uint64_t size = std::filesystem::file_size(folder / "noise.gif");
  // Told once at each write that passes a step (the first write, of the bytes held
  // while the global colour table could grow, passes several), with the size so far.
  ASSERT_FALSE(told.empty());
  for (size_t i = 0; i < told.size(); ++i) {
    EXPECT_GT(told[i] / 200'000, i == 0 ? 0 : told[i - 1] / 200'000) << i;
    EXPECT_LE(told[i], size);
  }
  EXPECT_EQ(told.back() / 200'000, size / 200'000);
  EXPECT_EQ(pctest::readGif(folder / "noise.gif").error, "");
  std::filesystem::remove_all(folder);
}

}  // namespace
