// Allocation faults in the sprites: every allocation that an operation makes fails in
// turn (the first, then the second, ...), on the near heap (frame tables) and on the
// far heap (images and background buffers). Each failure must be reported as the
// operation's rules say (valid 0, or a result of 0), and the sprite must stay safe to
// draw, move, erase and destroy, recover with a later resize, and leak nothing.

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <memory>
#include <vector>

#include "machine/Machine.hpp"
#include "sprite/ClippedSprite.hpp"
#include "sprite/Sprite.hpp"

namespace {

struct SpriteShape {
  const char* name;
  bool clipped;
  int16_t width;
  int16_t height;
  uint16_t frames;
  uint16_t saveBackground;
  uint16_t ownsFrames;
};

enum class Operation { Construct, Copy, Assign, Resize, SetFrameCount };

struct FaultCase {
  SpriteShape shape;
  Operation operation;
};

const char* operationName(Operation operation) {
  switch (operation) {
    case Operation::Construct: return "Construct";
    case Operation::Copy: return "Copy";
    case Operation::Assign: return "Assign";
    case Operation::Resize: return "Resize";
    case Operation::SetFrameCount: return "SetFrameCount";
  }
  return "";
}

// Whether the fault set with failAllocation(n) has fired: if it has not, the heap
// still counts down and one of the next n allocations fails.
bool faultFired(pc::Heap& heap, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) {
    void* probe = heap.allocate(1, false);
    if (probe == nullptr) return false;
    heap.release(probe);
  }
  return true;
}

std::vector<uint8_t> screenPattern() {
  std::vector<uint8_t> pattern(pc::videoWindowBytes);
  for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = uint8_t(i * 7 + i / 320);
  return pattern;
}

// Sprites and the images lent to them, for one run of an operation.
class Scene {
 public:
  std::unique_ptr<Sprite> make(const SpriteShape& shape) {
    if (shape.clipped) {
      return std::make_unique<ClippedSprite>(shape.width, shape.height, shape.frames, shape.saveBackground,
                                             shape.ownsFrames);
    }
    return std::make_unique<Sprite>(shape.width, shape.height, shape.frames, shape.saveBackground, shape.ownsFrames);
  }

  static std::unique_ptr<Sprite> copyOf(const Sprite& source, bool clipped) {
    if (clipped) return std::make_unique<ClippedSprite>(static_cast<const ClippedSprite&>(source));
    return std::make_unique<Sprite>(source);
  }

  static void assign(Sprite& target, const Sprite& source, bool clipped) {
    if (clipped) {
      static_cast<ClippedSprite&>(target) = static_cast<const ClippedSprite&>(source);
    } else {
      target = source;
    }
  }

  // Gives every frame a picture: owned images are filled, borrowed entries get an
  // image of exactly width x height bytes, lent for as long as the scene lasts.
  void fill(Sprite& sprite) {
    size_t bytes = size_t(sprite.width) * size_t(sprite.height);
    for (uint16_t frame = 0; frame < sprite.frameCount; ++frame) {
      std::vector<uint8_t>& image = lent_.emplace_back(std::max<size_t>(bytes, 1));
      for (size_t i = 0; i < bytes; ++i) image[i] = i % 5 == 0 ? 0 : uint8_t(200 + (i + frame) % 13);
      sprite.setFrameData(farPointer(image.data()), frame);
    }
  }

 private:
  std::deque<std::vector<uint8_t>> lent_;
};

// Everything a program may do with a sprite, whatever state a failure left it in.
void exerciseSafely(Sprite& sprite, Scene& scene) {
  sprite.erase();
  scene.fill(sprite);
  sprite.setPosition(-3, 195);
  sprite.draw();
  sprite.moveBy(1, 1);
  sprite.moveTo(315, -4, 1);
  sprite.setCurrentFrame(0);
  sprite.moveBy(-2, 3);
  sprite.erase();
}

// Once the heaps give again, a resize makes the sprite whole: it draws its image and
// its erase puts the screen back exactly.
void checkRecovers(Sprite& sprite, const SpriteShape& shape, Scene& scene) {
  ASSERT_EQ(sprite.setFrameCount(shape.frames), 1);
  ASSERT_EQ(sprite.resize(shape.width, shape.height, 1), 1);
  scene.fill(sprite);
  sprite.setPosition(40, 30);
  const auto& window = pc::machine().vga.videoWindow;
  std::vector<uint8_t> before(window.begin(), window.end());
  sprite.draw();
  EXPECT_NE(std::vector<uint8_t>(window.begin(), window.end()), before) << "the recovered sprite shows nothing";
  sprite.erase();
  EXPECT_EQ(std::vector<uint8_t>(window.begin(), window.end()), before) << "erase did not restore the screen";
}

class SpriteFault : public testing::TestWithParam<FaultCase> {
 protected:
  // Runs the operation with its n-th allocation on the heap failing; false once the
  // operation makes fewer than n allocations there.
  bool runWithFault(bool nearHeap, uint32_t n) {
    const SpriteShape& shape = GetParam().shape;
    pc::resetMachine();
    pc::Machine& m = pc::machine();
    pc::Heap& heap = nearHeap ? m.nearHeap : m.farHeap;
    std::vector<uint8_t> pattern = screenPattern();
    std::copy(pattern.begin(), pattern.end(), m.vga.videoWindow.begin());
    uint16_t liveAtStart = Sprite::liveCount;
    bool fired = false;
    {
      Scene scene;
      SCOPED_TRACE(std::string(nearHeap ? "near" : "far") + " heap, allocation " + std::to_string(n));
      std::unique_ptr<Sprite> source = scene.make(shape);
      scene.fill(*source);
      source->setPosition(100, 60);
      source->draw();
      std::unique_ptr<Sprite> sprite;

      switch (GetParam().operation) {
        case Operation::Construct:
          heap.failAllocation(n);
          sprite = scene.make(shape);
          fired = faultFired(heap, n);
          EXPECT_EQ(sprite->valid, fired ? 0 : 1);
          break;
        case Operation::Copy:
          heap.failAllocation(n);
          sprite = Scene::copyOf(*source, shape.clipped);
          fired = faultFired(heap, n);
          EXPECT_EQ(sprite->valid, fired ? 0 : 1);
          break;
        case Operation::Assign: {
          sprite = scene.make({"target", shape.clipped, 5, 4, 2, 1, 1});
          scene.fill(*sprite);
          heap.failAllocation(n);
          Scene::assign(*sprite, *source, shape.clipped);
          fired = faultFired(heap, n);
          EXPECT_EQ(sprite->valid, fired ? 0 : 1);
          break;
        }
        case Operation::Resize: {
          sprite = std::move(source);
          int16_t oldWidth = sprite->width;
          int16_t oldHeight = sprite->height;
          heap.failAllocation(n);
          uint16_t result = sprite->resize(int16_t(shape.width + 3), int16_t(shape.height + 2), 1);
          fired = faultFired(heap, n);
          EXPECT_EQ(result, fired ? 0 : 1);
          if (fired) {
            EXPECT_EQ(sprite->width, oldWidth);
            EXPECT_EQ(sprite->height, oldHeight);
          }
          EXPECT_EQ(sprite->drawn, 0);
          break;
        }
        case Operation::SetFrameCount: {
          sprite = std::move(source);
          FarPointer* oldTable = sprite->frames;
          uint16_t oldCount = sprite->frameCount;
          uint16_t newCount = uint16_t(oldCount + 2);
          heap.failAllocation(n);
          uint16_t result = sprite->setFrameCount(newCount);
          fired = faultFired(heap, n);
          if (fired && nearHeap) {
            // The new table could not be had: nothing changes.
            EXPECT_EQ(result, 0);
            EXPECT_EQ(sprite->frameCount, oldCount);
            EXPECT_EQ(sprite->frames, oldTable);
          } else {
            // A new entry whose image could not be had stays empty, unreported.
            EXPECT_EQ(result, 1);
            EXPECT_EQ(sprite->frameCount, newCount);
            for (uint16_t i = oldCount; i < newCount && i < sprite->frameCount; ++i) {
              bool failedHere = fired && i == oldCount + n - 1;
              EXPECT_EQ(sprite->frames[i].isNull(), failedHere || !sprite->ownsFrames) << "entry " << i;
            }
          }
          EXPECT_EQ(sprite->drawn, 0);
          break;
        }
      }
      heap.failAllocation(0);
      exerciseSafely(*sprite, scene);
      checkRecovers(*sprite, shape, scene);
    }
    EXPECT_EQ(Sprite::liveCount, liveAtStart);
    EXPECT_EQ(m.nearHeap.liveBlocks(), 0u);
    EXPECT_EQ(m.farHeap.liveBlocks(), 0u);
    return fired;
  }
};

TEST_P(SpriteFault, EveryAllocationFailingInTurnIsReportedAndLeavesASafeSprite) {
  int faults = 0;
  for (bool nearHeap : {true, false}) {
    for (uint32_t n = 1; runWithFault(nearHeap, n); ++n) {
      ++faults;
      ASSERT_LT(n, 100u) << "the operation never stops allocating";
      if (HasFatalFailure()) return;
    }
  }
  EXPECT_GT(faults, 0);
  std::printf("%s: %d faults injected\n", testing::UnitTest::GetInstance()->current_test_info()->name(), faults);
}

constexpr SpriteShape shapes[] = {
    {"OwnedWithBackground", false, 12, 9, 3, 1, 1},           {"BorrowedWithBackground", false, 10, 10, 2, 1, 0},
    {"OwnedWithoutBackground", false, 7, 5, 2, 0, 1},         {"ClippedOwnedWithBackground", true, 12, 9, 3, 1, 1},
    {"ClippedBorrowedWithBackground", true, 10, 10, 2, 1, 0},
};

std::vector<FaultCase> faultCases() {
  std::vector<FaultCase> cases;
  for (const SpriteShape& shape : shapes) {
    for (Operation operation :
         {Operation::Construct, Operation::Copy, Operation::Assign, Operation::Resize, Operation::SetFrameCount}) {
      cases.push_back({shape, operation});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryShapeAndOperation, SpriteFault, testing::ValuesIn(faultCases()), [](const auto& info) {
  return std::string(operationName(info.param.operation)) + info.param.shape.name;
});

}  // namespace
