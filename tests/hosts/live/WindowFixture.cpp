/*
 * Sets up a folder, an X server and a client in that order, each step needing the one before, and
 * leaves starting the demo to the test.
 */
#include "tests/hosts/live/WindowFixture.hpp"

#include <iostream>

#include "tests/support/ScriptRun.hpp"
#include "tests/support/Waiting.hpp"

namespace hosttest {

using namespace std::chrono_literals;

void WindowFixture::SetUp() {
  if (!programInstalled("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  folder_ = pctest::freshFolder();
  display_ = std::make_unique<VirtualDisplay>(folder_);
  ASSERT_TRUE(display_->ready()) << "Xvfb did not start: " << readWholeFile(folder_ / "xvfb.log");
  x_ = std::make_unique<XClient>(display_->name());
  ASSERT_TRUE(x_->connected()) << "no connection to " << display_->name();
}

void WindowFixture::TearDown() {
  // The demo goes first, while its display still exists, and the server goes before the folder
  // that holds its log.
  demo_.reset();
  x_.reset();
  display_.reset();
  if (!HasFailure() && !folder_.empty()) std::filesystem::remove_all(folder_);
  if (HasFailure()) std::cerr << "files of the run kept in " << folder_ << "\n";
}

std::optional<unsigned long> WindowFixture::waitForWindow(const std::string& title) {
  std::optional<unsigned long> window;
  pctest::eventually([&] {
    window = x_->findWindow(title);
    // A demo that has ended also stops the wait, with the window still empty, so callers must
    // check the result before using it.
    return window.has_value() || (demo_ != nullptr && demo_->waitForExit(0ms).has_value());
  });
  return window;
}

std::string WindowFixture::demoErrors(const std::string& name) const {
  return readWholeFile(folder_ / (name + ".err"));
}

}  // namespace hosttest
