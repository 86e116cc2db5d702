// The palette demo run in-process on the headless host, so that the keyboard can be
// looked at after demoMain returns: neither key that ended a wait, nor the second code
// of a two-code key, is left pending for whatever runs next.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <variant>

#include "hosts/headless/HeadlessHost.hpp"
#include "hosts/runs/Script.hpp"
#include "machine/Machine.hpp"
#include "platform/Program.hpp"

namespace {

struct KeyCase {
  const char* firstKey;
  const char* secondKey;
};

const KeyCase keyCases[] = {{"a", "b"}, {"f1", "up"}, {"up", "a"}, {"a", "f12"}, {"space", "del"}};

TEST(PaletteDemoKeys, bothKeysAreDrainedWholeBeforeTheDemoEnds) {
  for (const KeyCase& c : keyCases) {
    SCOPED_TRACE(std::string(c.firstKey) + ", " + c.secondKey);
    pc::resetMachine();
    auto parsed =
        pc::parseScript(std::string("wait 1ms\nkey ") + c.firstKey + "\nwait 250ms\nkey " + c.secondKey + "\n");
    ASSERT_TRUE(std::holds_alternative<pc::Script>(parsed));
    // The script takes no snapshots, so nothing is written to the output folder.
    pc::HeadlessHost host(pc::machine(), std::get<pc::Script>(parsed), "keys", std::filesystem::temp_directory_path());
    pc::setHost(&host);
    host.start();
    char name[] = "palette";
    char* arguments[] = {name, nullptr};
    int status = demoMain(1, arguments);
    pc::setHost(nullptr);

    EXPECT_EQ(status, 0);
    EXPECT_FALSE(pc::machine().keyboard.pending());
    EXPECT_EQ(pc::machine().vga.mode, pc::textMode);
    // The loop ran until the second key, at 251 ms.
    EXPECT_GE(host.clockUs(), 251000u);
  }
}

}  // namespace
