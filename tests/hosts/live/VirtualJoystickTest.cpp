// SDL's virtual joysticks (no hardware, no display needed) as the computer's game
// controllers: the interactive host hands the first one to joystick A and one plugged
// in while it runs to joystick B, and a timed read of port 201h then counts each axis on
// the game port's documented scale, max(1, round(p * 1000)) reads for the position
// p = (value + 32768) / 65535 of SDL's axis value, while a held button clears its bit.

#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <memory>

#include "hosts/interactive/DesktopHost.hpp"
#include "machine/Machine.hpp"
#include "platform/Hardware.hpp"
#include "platform/Timing.hpp"
#include "tests/hosts/live/ChildProcess.hpp"
#include "tests/support/Waiting.hpp"

namespace hosttest {
namespace {

constexpr uint16_t gamePort = 0x201;

struct DeviceKind {
  const char* name;
  SDL_JoystickType type;
  int axes;
  int buttons;
};

void PrintTo(const DeviceKind& kind, std::ostream* out) { *out << kind.name; }

// Both kinds take virtual axes 0 and 1 as X and Y and buttons 0 and 1 as buttons 1 and
// 2 (SDL maps a virtual game controller's left stick and South and East buttons there).
const DeviceKind deviceKinds[] = {
    {"GameController", SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX},
    {"PlainJoystick", SDL_JOYSTICK_TYPE_UNKNOWN, 2, 2},
};

struct AxisCase {
  int16_t value;
  int reads;
};

const AxisCase axisCases[] = {
    {-32768, 1}, {-32735, 1}, {-32700, 1}, {-16384, 250}, {0, 500}, {16383, 750}, {32734, 999}, {32767, 1000},
};

// After one write to the port, the reads for which each axis bit (A X, A Y, B X, B Y)
// stayed set.
std::array<int, 4> oneShotCounts() {
  std::array<int, 4> counts{};
  outPort(gamePort, 0);
  for (int read = 1; read <= 5000; ++read) {
    uint8_t bits = inPort(gamePort);
    if ((bits & 0x0F) == 0) break;
    for (int axis = 0; axis < 4; ++axis) {
      if (bits & (1 << axis)) counts[axis] = read;
    }
  }
  return counts;
}

class VirtualJoystickTest : public ::testing::TestWithParam<DeviceKind> {
 protected:
  void SetUp() override {
    // The host reads keys from standard input, or from the controlling terminal when
    // standard input is none; it must not take the terminal that the tests may run in
    // (several of these tests run at once, and each would save and restore its modes,
    // leaving it raw). So standard input is /dev/null and the process gives up its
    // controlling terminal.
    int nothing = open("/dev/null", O_RDONLY);
    savedInput_ = dup(0);
    dup2(nothing, 0);
    close(nothing);
    int terminal = open("/dev/tty", O_RDWR | O_NOCTTY);
    if (terminal >= 0) {
      ioctl(terminal, TIOCNOTTY);
      close(terminal);
    }
    pc::resetMachine();
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    ASSERT_EQ(SDL_Init(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    // A device of the computer's own would be stick A before the virtual ones.
    if (SDL_NumJoysticks() > 0) GTEST_SKIP() << "a joystick is plugged into this computer";
  }

  void TearDown() override {
    pc::setHost(nullptr);
    for (SDL_Joystick* joystick : joysticks_) {
      if (joystick != nullptr) SDL_JoystickClose(joystick);
    }
    host_.reset();
    SDL_Quit();
    dup2(savedInput_, 0);
    close(savedInput_);
  }

  // A virtual device of the kind, plugged in now; the test's own handle on it.
  SDL_Joystick* plugIn() {
    const DeviceKind& kind = GetParam();
    int index = SDL_JoystickAttachVirtual(kind.type, kind.axes, kind.buttons, 0);
    EXPECT_GE(index, 0) << SDL_GetError();
    if (index < 0) return nullptr;
    SDL_Joystick* joystick = SDL_JoystickOpen(index);
    EXPECT_NE(joystick, nullptr) << SDL_GetError();
    joysticks_.push_back(joystick);
    return joystick;
  }

  void startHost() {
    host_ = pc::openDesktopHost(pc::machine(), pc::lentPolls, "virtual-joystick-test");
    pc::setHost(host_.get());
    host_->start();
  }

  // Lets the host take in the devices' state (a delay always takes in input) until the
  // port counts as expected, or 20 s have passed; the last counts.
  std::array<int, 4> countsOnceTakenIn(const std::array<int, 4>& expected) {
    std::array<int, 4> counts{};
    pctest::eventually([&] {
      delayMs(2);
      counts = oneShotCounts();
      return counts == expected;
    });
    return counts;
  }

  uint8_t buttonBitsOnceTakenIn(uint8_t expected) {
    uint8_t bits = 0;
    pctest::eventually([&] {
      delayMs(2);
      bits = inPort(gamePort) & 0xF0;
      return bits == expected;
    });
    return bits;
  }

  std::unique_ptr<pc::InteractiveHost> host_;
  std::vector<SDL_Joystick*> joysticks_;
  int savedInput_ = -1;
};

TEST_P(VirtualJoystickTest, AxesCountOnTheGamePortScaleAndButtonsClearTheirBits) {
  SDL_Joystick* first = plugIn();
  ASSERT_NE(first, nullptr);
  startHost();
  ASSERT_TRUE(pc::machine().gamePort.attached(pc::Stick::A));
  EXPECT_FALSE(pc::machine().gamePort.attached(pc::Stick::B));
  SDL_Joystick* second = plugIn();
  ASSERT_NE(second, nullptr);

  const size_t count = std::size(axisCases);
  for (size_t i = 0; i < count; ++i) {
    const AxisCase& forward = axisCases[i];
    const AxisCase& backward = axisCases[count - 1 - i];
    SDL_JoystickSetVirtualAxis(first, 0, forward.value);
    SDL_JoystickSetVirtualAxis(first, 1, backward.value);
    SDL_JoystickSetVirtualAxis(second, 0, backward.value);
    SDL_JoystickSetVirtualAxis(second, 1, forward.value);
    std::array<int, 4> expected = {forward.reads, backward.reads, backward.reads, forward.reads};
    EXPECT_EQ(countsOnceTakenIn(expected), expected) << "A at (" << forward.value << ", " << backward.value
                                                     << "), B at (" << backward.value << ", " << forward.value << ")";
  }

  struct ButtonCase {
    bool a1, a2, b1, b2;
    uint8_t bits;
  } buttonCases[] = {
      {false, false, false, false, 0xF0}, {true, false, false, false, 0xE0}, {false, true, false, false, 0xD0},
      {false, false, true, false, 0xB0},  {false, false, false, true, 0x70}, {true, true, true, true, 0x00},
      {false, false, false, false, 0xF0},
  };
  for (const ButtonCase& buttons : buttonCases) {
    SDL_JoystickSetVirtualButton(first, 0, buttons.a1 ? SDL_PRESSED : SDL_RELEASED);
    SDL_JoystickSetVirtualButton(first, 1, buttons.a2 ? SDL_PRESSED : SDL_RELEASED);
    SDL_JoystickSetVirtualButton(second, 0, buttons.b1 ? SDL_PRESSED : SDL_RELEASED);
    SDL_JoystickSetVirtualButton(second, 1, buttons.b2 ? SDL_PRESSED : SDL_RELEASED);
    EXPECT_EQ(int(buttonBitsOnceTakenIn(buttons.bits)), int(buttons.bits))
        << "held: A1 " << buttons.a1 << " A2 " << buttons.a2 << " B1 " << buttons.b1 << " B2 " << buttons.b2;
  }
}

TEST_P(VirtualJoystickTest, AnUnpluggedDeviceLeavesItsStickUnattached) {
  SDL_Joystick* first = plugIn();
  ASSERT_NE(first, nullptr);
  startHost();
  SDL_JoystickSetVirtualAxis(first, 0, 0);
  SDL_JoystickSetVirtualAxis(first, 1, 0);
  // B has no stick: its axes never run out within the reads counted.
  std::array<int, 4> attached = {500, 500, 5000, 5000};
  ASSERT_EQ(countsOnceTakenIn(attached), attached);

  SDL_JoystickClose(first);
  joysticks_.clear();
  ASSERT_EQ(SDL_JoystickDetachVirtual(0), 0) << SDL_GetError();
  EXPECT_TRUE(pctest::eventually([] {
    delayMs(2);
    return !pc::machine().gamePort.attached(pc::Stick::A);
  }));
  std::array<int, 4> none = {5000, 5000, 5000, 5000};
  EXPECT_EQ(oneShotCounts(), none);
}

INSTANTIATE_TEST_SUITE_P(Devices, VirtualJoystickTest, ::testing::ValuesIn(deviceKinds),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hosttest
