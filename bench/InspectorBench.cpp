// The inspector, as the window shows it once a frame while the demo draws: a look at
// the machine and the run, and its picture drawn (the window's copy of it to the screen
// is the display's, and not counted).

#include <benchmark/benchmark.h>

#include "bench/Measurements.hpp"
#include "hosts/inspector/InspectorPicture.hpp"

namespace {

// A live host that never waits: the bench only looks.
class StillHost : public pc::LiveHost {
 public:
  void attend(TimePoint, TimePoint, bool) override {}
  void restAtPoll(TimePoint) override {}
  bool restInWait(TimePoint, bool) override { return false; }
  TimePoint wakeInDelay(TimePoint, TimePoint deadline) override { return deadline; }
  bool sleepUntil(TimePoint) override { return false; }
  bool sleepToDeadline(TimePoint) override { return false; }
  void restWhilePaused() override {}
  void tell(const std::string&) override {}
};

void inspectFrame(benchmark::State& state) {
  pc::resetMachine();
  pc::machine().vga.setMode(pc::graphicsMode, false);
  StillHost host;
  int32_t lent = 0;
  pc::LiveCalls calls(pc::machine(), host, lent, {"bench"});
  calls.countChanges(true);
  pc::Inspector inspector;
  pc::ScreenImage image;
  uint8_t colour = 0;
  for (auto _ : state) {
    // A frame's worth of change, so that every look finds something new to draw.
    pc::machine().vga.dac.setWriteIndex(colour);
    pc::machine().vga.dac.writeData(++colour & 63);
    pc::Inspection seen = inspector.look(pc::machine(), calls, pc::PointerAt{100, 50});
    pc::drawInspection(seen, image);
    benchmark::DoNotOptimize(image.pixels.data());
    benchmark::ClobberMemory();
  }
  calls.countChanges(false);
  bench::setItemsPerIteration(state, 1);
}
BENCHMARK(inspectFrame);

}  // namespace
