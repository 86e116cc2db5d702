#pragma once
// The base of the in-process tests: every test starts on a fresh machine, as a demo
// does at its start (the video memory, DAC, text screen, heaps, keyboard, game port and
// the modules' start values as they are then). A test that compares runs resets the
// machine again between them with pc::resetMachine().

#include <gtest/gtest.h>

#include "machine/Machine.hpp"

namespace pctest {

class FreshMachineTest : public ::testing::Test {
 protected:
  void SetUp() override { pc::resetMachine(); }
};

template <typename Param>
class FreshMachineTestWithParam : public FreshMachineTest, public ::testing::WithParamInterface<Param> {};

}  // namespace pctest
