// The game-port timing read of the joystick module with both sticks centred, per pass
// of its counting loop, against a loop that reads a byte from memory, masks it and adds
// its four bits, for as many passes.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "bench/Measurements.hpp"
#include "joystick/Joystick.hpp"
#include "machine/Machine.hpp"

namespace {

// The passes of one timing read: it counts until the last axis has dropped.
int passesOfLastRead() { return std::max({joyAX, joyAY, joyBX, joyBY}); }

void gamePortRead(benchmark::State& state) {
  pc::resetMachine();
  pc::machine().gamePort.attach(pc::Stick::A, 0.5, 0.5);
  pc::machine().gamePort.attach(pc::Stick::B, 0.5, 0.5);
  usePort = 1;
  readJoystick(1);
  for (auto _ : state) {
    readJoystick(0);
    benchmark::ClobberMemory();
  }
  bench::setItemsPerIteration(state, passesOfLastRead());
  usePort = 0;
}
BENCHMARK(gamePortRead);

void byteBitsLoop(benchmark::State& state) {
  // The port's byte pass by pass for centred sticks: all four bits up, then none.
  const int passes = pc::oneShotReads(0.5);
  std::vector<uint8_t> portBytes(passes + 1, 0xFF);
  portBytes[passes] = 0xF0;
  const uint8_t mask = 0x0F;
  for (auto _ : state) {
    uint16_t counts[4] = {0, 0, 0, 0};
    const uint8_t* read = portBytes.data();
    benchmark::DoNotOptimize(read);
    for (uint16_t pass = 1; pass != 0; ++pass) {
      uint8_t running = uint8_t(*read++ & mask);
      if (running == 0) break;
      for (int axis = 0; axis < 4; ++axis) counts[axis] = uint16_t(counts[axis] + ((running >> axis) & 1));
    }
    benchmark::DoNotOptimize(counts);
  }
  bench::setItemsPerIteration(state, passes);
}
BENCHMARK(byteBitsLoop);

}  // namespace
