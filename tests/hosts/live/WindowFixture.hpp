#pragma once
// A test that runs a demo in a window on an X display of its own (Xvfb), with a client
// of that display to find the window, read back what it shows and give it a user's
// input. The run's files are kept in the test's folder when it fails.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "tests/hosts/live/ChildProcess.hpp"
#include "tests/hosts/live/VirtualDisplay.hpp"
#include "tests/hosts/live/XClient.hpp"

namespace hosttest {

// The window of a 320x200 picture on the display's 1280x1024: three times 320x240, all
// picture, no bars.
inline constexpr int windowWidth = 960;
inline constexpr int windowHeight = 720;

class WindowFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The mapped window of that title once it is there; none if the demo ends first or
  // it does not come.
  std::optional<unsigned long> waitForWindow(const std::string& title);
  // What the demo wrote to standard error (NAME.err in the test's folder).
  std::string demoErrors(const std::string& name) const;

  std::filesystem::path folder_;
  std::unique_ptr<VirtualDisplay> display_;
  std::unique_ptr<XClient> x_;
  std::unique_ptr<ChildProcess> demo_;
};

}  // namespace hosttest
