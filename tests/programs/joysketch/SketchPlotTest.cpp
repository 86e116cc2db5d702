// joysketch's pixel at a reported position, wrapped onto the screen.

#include <gtest/gtest.h>

#include "machine/Machine.hpp"
#include "programs/joysketch/SketchPlot.hpp"
#include "tests/support/FreshMachine.hpp"

namespace {

struct PlotCase {
  uint16_t x, y;
  int column, row;
};

class PlotWrapped : public pctest::FreshMachineTestWithParam<PlotCase> {};

TEST_P(PlotWrapped, SetsExactlyThePixelAtThePositionModuloTheScreen) {
  const PlotCase& c = GetParam();

  plotWrapped(c.x, c.y, 0xAB);

  const auto& window = pc::machine().vga.videoWindow;
  size_t at = size_t(c.row) * 320 + size_t(c.column);
  for (size_t offset = 0; offset < window.size(); ++offset) {
    ASSERT_EQ(window[offset], offset == at ? 0xAB : 0) << "offset " << offset;
  }
}

// Positions past 32767 are unsigned: taken as signed they would land off the screen.
INSTANTIATE_TEST_SUITE_P(Cases, PlotWrapped,
                         ::testing::Values(PlotCase{0, 0, 0, 0}, PlotCase{319, 199, 319, 199}, PlotCase{320, 200, 0, 0},
                                           PlotCase{330, 450, 10, 50}, PlotCase{65535, 65535, 255, 135},
                                           PlotCase{32768, 32768, 128, 168}));

}  // namespace
