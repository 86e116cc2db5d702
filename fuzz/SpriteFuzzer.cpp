// Fuzz target of Sprite and ClippedSprite: random sequences of construction with any
// sizes and counts, copies, assignments (to itself too), moves, resizes, frame
// changes, clip rectangles, draws, erases and destruction, on small heaps whose
// allocations may also fail on purpose. Heap blocks are separate allocations of their
// exact size, so AddressSanitizer sees any access beyond an image or a buffer.
//
// After every operation the sprite's fields follow the rules of the operation; a
// clipped sprite has written nothing outside its clip rectangles; a draw followed by
// an erase puts the screen back. At the end every sprite is destroyed and both heaps
// are empty and liveCount is back where it started.
//
// The sequences keep to the caller's side of the contract: an image lent to a sprite
// holds width x height bytes and lives as long as the sprite may draw it, a copy of a
// sprite with owned images draws them only while its source still holds them at a
// size that fits, and a clipped sprite is not placed with setPosition while drawn.
// Before an operation that may draw, entries that break this are lent new images.

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "fuzz/FuzzCheck.hpp"
#include "fuzz/FuzzInput.hpp"
#include "machine/Machine.hpp"
#include "sprite/ClippedSprite.hpp"
#include "sprite/Sprite.hpp"

namespace {

constexpr int slotCount = 4;
constexpr size_t maxLentImages = 48;
using pc::screenHeight;
using pc::screenWidth;

using VideoWindow = std::array<uint8_t, pc::videoWindowBytes>;

struct Rect {
  int left = 0;
  int top = 0;
  int right = -1;
  int bottom = -1;

  bool contains(int column, int row) const { return column >= left && column <= right && row >= top && row <= bottom; }
};

Rect clipRectOf(const ClippedSprite& sprite) {
  return {sprite.clipLeft, sprite.clipTop, sprite.clipRight, sprite.clipBottom};
}

int16_t clampedSize(int16_t size, int16_t highest) { return size < 0 ? 0 : std::min(size, highest); }

size_t areaOf(const Sprite& sprite) { return size_t(sprite.width) * size_t(sprite.height); }

struct Slot {
  std::unique_ptr<Sprite> sprite;
  bool clipped = false;
  // The images and the background are known to have the sprite's size: after a
  // successful construction, copy or resize.
  bool consistent = false;
  // For a clipped sprite: where the erase of its last draw may write.
  Rect rectAtDraw;

  ClippedSprite& asClipped() const { return static_cast<ClippedSprite&>(*sprite); }
};

// The public state of a sprite, to tell what an operation changed.
struct Fields {
  int16_t x, y, prevX, prevY, width, height;
  uint16_t frameCount, currentFrame;
  FarPointer* frames;
  uint16_t ownsFrames;
  FarPointer background;
  uint16_t drawn, transparent, valid;

  explicit Fields(const Sprite& s)
      : x(s.x),
        y(s.y),
        prevX(s.prevX),
        prevY(s.prevY),
        width(s.width),
        height(s.height),
        frameCount(s.frameCount),
        currentFrame(s.currentFrame),
        frames(s.frames),
        ownsFrames(s.ownsFrames),
        background(s.background),
        drawn(s.drawn),
        transparent(s.transparent),
        valid(s.valid) {}
  friend bool operator==(const Fields&, const Fields&) = default;
};

class SpriteSequence {
 public:
  explicit SpriteSequence(FuzzInput& input) : input_(input) {}

  void run() {
    uint16_t liveAtStart = Sprite::liveCount;
    pc::Machine& m = pc::machine();
    m.nearHeap.setCapacity(uint32_t(input_.byte()) * 16 + 16);
    m.farHeap.setCapacity(uint32_t(input_.word()) * 4);
    for (int operation = 0; operation < 400 && !input_.empty(); ++operation) {
      step();
      checkAll(liveAtStart);
    }
    for (Slot& slot : slots_) slot.sprite.reset();
    FUZZ_CHECK(Sprite::liveCount == liveAtStart);
    FUZZ_CHECK(m.nearHeap.liveBlocks() == 0);
    FUZZ_CHECK(m.farHeap.liveBlocks() == 0);
  }

 private:
  // Choices, biased towards the values where the rules change.
  int16_t size() {
    uint8_t kind = input_.byte();
    if (kind < 200) return int16_t(kind % 24 - 2);
    // clang-format off
    static constexpr int16_t edges[] = {
        0, 1, -1,                                           //
        screenHeight - 1, screenHeight, screenHeight + 1,  //
        screenWidth - 1, screenWidth, screenWidth + 1,     //
        32767, -32768,
    };
    // clang-format on
    if (kind < 240) return edges[kind % std::size(edges)];
    return input_.signedWord();
  }
  int16_t coordinate() {
    switch (input_.byte() % 4) {
      case 0: return int16_t(input_.byte() - 20);
      case 1: return int16_t(290 + input_.byte() % 50);
      case 2: return int16_t(input_.byte() % 40 - 40);
      default: return input_.signedWord();
    }
  }
  uint16_t frameIndex() {
    uint8_t kind = input_.byte();
    return kind < 240 ? uint16_t(kind % 8) : input_.word();
  }
  uint16_t frameCount() {
    uint8_t kind = input_.byte();
    return kind < 240 ? uint16_t(kind % 6) : input_.word();
  }
  Slot& slot() { return slots_[input_.byte() % slotCount]; }

  // An image of the fuzzer's own, exactly `bytes` long, kept to the end of the sequence.
  FarPointer lend(size_t bytes) {
    if (lent_.size() == maxLentImages) return {};
    auto image = std::make_unique<uint8_t[]>(std::max<size_t>(bytes, 1));
    uint8_t colour = input_.byte();
    uint8_t opaqueOfEight = input_.byte() % 9;
    for (size_t i = 0; i < bytes; ++i) image[i] = (i % 8) < opaqueOfEight ? uint8_t(colour + i / 8) : 0;
    FarPointer pointer{image.get(), 0};
    lentBytes_[image.get()] = bytes;
    lent_.push_back(std::move(image));
    return pointer;
  }

  // Whether drawing this entry keeps to the contract: null, an image lent at a size
  // that fits, or an owned image of a live sprite whose images fit.
  bool entryFits(const Sprite& sprite, FarPointer image) const {
    if (image.isNull()) return true;
    size_t needed = areaOf(sprite);
    auto lent = lentBytes_.find(image.segmentBase);
    if (lent != lentBytes_.end()) return image.offset == 0 && lent->second >= needed;
    for (const Slot& owner : slots_) {
      if (!owner.sprite || !owner.sprite->ownsFrames || !owner.consistent) continue;
      const Sprite& o = *owner.sprite;
      for (uint16_t i = 0; i < o.frameCount; ++i) {
        if (o.frames[i] == image) return areaOf(o) >= needed;
      }
    }
    return false;
  }

  // Lends new images for the entries that do not fit; false when none can be lent.
  bool readyToDraw(Slot& slot) {
    Sprite& s = *slot.sprite;
    if (s.ownsFrames) return true;
    for (uint16_t i = 0; i < s.frameCount; ++i) {
      if (entryFits(s, s.frames[i])) continue;
      FarPointer image = lend(areaOf(s));
      if (image.isNull()) return false;
      s.setFrameData(image, i);
    }
    return true;
  }

  void construct(Slot& target) {
    int16_t width = size();
    int16_t height = size();
    uint16_t count = frameCount();
    uint8_t flags = input_.byte();
    uint16_t saveBackground = flags & 1;
    uint16_t ownsFrames = (flags >> 1) & 1;
    target.sprite.reset();
    target.clipped = (flags >> 2) & 1;
    if (target.clipped) {
      target.sprite = std::make_unique<ClippedSprite>(width, height, count, saveBackground, ownsFrames);
      const ClippedSprite& c = target.asClipped();
      FUZZ_CHECK(c.clipLeft == 0 && c.clipTop == 0 && c.clipRight == screenWidth - 1 &&
                 c.clipBottom == screenHeight - 1);
      FUZZ_CHECK(c.skipX == 0 && c.skipY == 0 && c.visibleWidth == 0 && c.visibleHeight == 0);
    } else {
      target.sprite = std::make_unique<Sprite>(width, height, count, saveBackground, ownsFrames);
    }
    const Sprite& s = *target.sprite;
    target.consistent = s.valid;
    FUZZ_CHECK(s.x == 0 && s.y == 0 && s.drawn == 0 && s.transparent == 1 && s.currentFrame == 0);
    FUZZ_CHECK(s.ownsFrames == ownsFrames);
    if (s.valid) {
      FUZZ_CHECK(s.width == clampedSize(width, screenWidth) && s.height == clampedSize(height, screenHeight));
      FUZZ_CHECK(s.frameCount == count);
      bool empty = s.width == 0 || s.height == 0;
      FUZZ_CHECK(s.background.isNull() == (empty || !saveBackground));
      for (uint16_t i = 0; i < s.frameCount; ++i) FUZZ_CHECK(s.frames[i].isNull() == (empty || !ownsFrames));
    }
  }

  void copy(Slot& target, const Slot& source) {
    if (!source.sprite || &target == &source) return;
    const Sprite& from = *source.sprite;
    std::unique_ptr<Sprite> made;
    bool clipped = source.clipped && (input_.byte() & 1);
    if (clipped) {
      made = std::make_unique<ClippedSprite>(source.asClipped());
    } else {
      made = std::make_unique<Sprite>(from);
    }
    checkCopied(*made, from);
    target.sprite = std::move(made);
    target.clipped = clipped;
    target.consistent = target.sprite->valid && source.consistent;
    target.rectAtDraw = source.rectAtDraw;
    if (clipped) checkClippingCopied(target.asClipped(), source.asClipped());
  }

  void assign(Slot& target, const Slot& source) {
    if (!target.sprite || !source.sprite) return;
    if (&target == &source) {
      Fields before(*target.sprite);
      if (target.clipped) {
        target.asClipped() = target.asClipped();
      } else {
        *target.sprite = *target.sprite;
      }
      FUZZ_CHECK(Fields(*target.sprite) == before);
      return;
    }
    if (target.clipped) {
      if (!source.clipped) return;
      target.asClipped() = source.asClipped();
      checkClippingCopied(target.asClipped(), source.asClipped());
    } else {
      *target.sprite = *source.sprite;
    }
    checkCopied(*target.sprite, *source.sprite);
    target.consistent = target.sprite->valid && source.consistent;
    target.rectAtDraw = source.rectAtDraw;
  }

  static void checkCopied(const Sprite& copy, const Sprite& source) {
    FUZZ_CHECK(copy.x == source.x && copy.y == source.y && copy.prevX == source.prevX && copy.prevY == source.prevY);
    FUZZ_CHECK(copy.width == source.width && copy.height == source.height);
    FUZZ_CHECK(copy.ownsFrames == 0 && copy.transparent == source.transparent);
    if (!copy.valid) return;
    FUZZ_CHECK(copy.frameCount == source.frameCount && copy.currentFrame == source.currentFrame);
    // Copying a background buffer resizes the copy, and a resize to an empty size
    // empties every entry.
    bool sized = copy.width > 0 && copy.height > 0;
    bool emptied = !source.background.isNull() && !sized;
    for (uint16_t i = 0; i < copy.frameCount; ++i) {
      FUZZ_CHECK(copy.frames[i] == (emptied ? FarPointer{} : source.frames[i]));
    }
    FUZZ_CHECK(copy.background.isNull() == (source.background.isNull() || !sized));
    FUZZ_CHECK(copy.background.isNull() || copy.background != source.background);
  }

  static void checkClippingCopied(const ClippedSprite& copy, const ClippedSprite& source) {
    FUZZ_CHECK(copy.skipX == source.skipX && copy.skipY == source.skipY);
    FUZZ_CHECK(copy.visibleWidth == source.visibleWidth && copy.visibleHeight == source.visibleHeight);
    FUZZ_CHECK(copy.clipLeft == source.clipLeft && copy.clipTop == source.clipTop);
    FUZZ_CHECK(copy.clipRight == source.clipRight && copy.clipBottom == source.clipBottom);
  }

  // Runs an operation that may erase and draw. For a clipped sprite nothing may change
  // outside the rectangle of its last draw (which the operation's erase restores) and
  // its present rectangle (where the operation's draw shows it).
  template <typename Operation>
  void onScreen(Slot& slot, Operation operation) {
    if (!slot.clipped) {
      operation();
      return;
    }
    const VideoWindow& window = pc::machine().vga.videoWindow;
    VideoWindow before = window;
    bool wasDrawn = slot.sprite->drawn;
    Rect erased = wasDrawn ? slot.rectAtDraw : Rect{};
    Rect drawnIn = clipRectOf(slot.asClipped());
    operation();
    for (int offset = 0; offset < pc::videoWindowBytes; ++offset) {
      if (window[offset] == before[offset]) continue;
      int column = offset % screenWidth;
      int row = offset / screenWidth;
      FUZZ_CHECK(row < screenHeight && (erased.contains(column, row) || drawnIn.contains(column, row)));
    }
    if (slot.sprite->drawn) slot.rectAtDraw = drawnIn;
  }

  // Whether a draw now shows an image, and so computes new clip results.
  static bool showsImage(const Slot& slot) {
    const Sprite& s = *slot.sprite;
    return slot.consistent && s.frames != nullptr && s.currentFrame < s.frameCount &&
           !s.frames[s.currentFrame].isNull();
  }

  void moveTo(Slot& slot) {
    int16_t newX = coordinate();
    int16_t newY = coordinate();
    uint16_t frame = frameIndex();
    Sprite& s = *slot.sprite;
    if (s.drawn && !readyToDraw(slot)) return;
    Fields before(s);
    onScreen(slot, [&] { s.moveTo(newX, newY, frame); });
    FUZZ_CHECK(s.x == newX && s.y == newY && s.prevX == before.x && s.prevY == before.y);
    FUZZ_CHECK(s.currentFrame == (frame < s.frameCount ? frame : before.currentFrame));
    FUZZ_CHECK(s.drawn == before.drawn);
  }

  void moveBy(Slot& slot) {
    int16_t dx = int16_t(input_.byte() % 5 - 2);
    int16_t dy = int16_t(input_.byte() % 5 - 2);
    Sprite& s = *slot.sprite;
    if (s.drawn && !readyToDraw(slot)) return;
    Fields before(s);
    onScreen(slot, [&] { s.moveBy(dx, dy); });
    FUZZ_CHECK(s.x == int16_t(before.x + dx) && s.y == int16_t(before.y + dy));
    FUZZ_CHECK(s.currentFrame == before.currentFrame && s.drawn == before.drawn);
  }

  void setPosition(Slot& slot) {
    int16_t newX = coordinate();
    int16_t newY = coordinate();
    Sprite& s = *slot.sprite;
    if (slot.clipped && s.drawn) return;
    Fields before(s);
    s.setPosition(newX, newY);
    FUZZ_CHECK(s.x == newX && s.y == newY && s.prevX == before.x && s.prevY == before.y);
  }

  void resize(Slot& slot) {
    int16_t width = size();
    int16_t height = size();
    uint16_t saveBackground = input_.byte() & 1;
    Sprite& s = *slot.sprite;
    Fields before(s);
    uint16_t result = 0;
    onScreen(slot, [&] { result = s.resize(width, height, saveBackground); });
    FUZZ_CHECK(result == 0 || result == 1);
    FUZZ_CHECK(s.drawn == 0 && s.frameCount == before.frameCount && s.frames == before.frames);
    slot.consistent = result == 1;
    if (result == 0) {
      FUZZ_CHECK(s.width == before.width && s.height == before.height);
      return;
    }
    FUZZ_CHECK(s.width == clampedSize(width, screenWidth) && s.height == clampedSize(height, screenHeight));
    bool empty = s.width == 0 || s.height == 0;
    FUZZ_CHECK(s.background.isNull() == (empty || !saveBackground));
    for (uint16_t i = 0; i < s.frameCount; ++i) {
      if (empty) FUZZ_CHECK(s.frames[i].isNull());
      if (!empty && s.ownsFrames) FUZZ_CHECK(!s.frames[i].isNull());
    }
  }

  void setFrameCount(Slot& slot) {
    uint16_t count = frameCount();
    Sprite& s = *slot.sprite;
    Fields before(s);
    std::vector<FarPointer> entries(s.frames, s.frames + s.frameCount);
    uint16_t result = 0;
    onScreen(slot, [&] { result = s.setFrameCount(count); });
    FUZZ_CHECK(s.drawn == 0 && s.currentFrame == before.currentFrame);
    FUZZ_CHECK(result == 1 || (result == 0 && s.frameCount == before.frameCount && s.frames == before.frames));
    if (result == 1) FUZZ_CHECK(s.frameCount == count && (count == 0) == (s.frames == nullptr));
    if (result == 1 && count <= before.frameCount) {
      for (uint16_t i = 0; i < count; ++i) FUZZ_CHECK(s.frames[i] == entries[i]);
    }
  }

  void setFrameData(Slot& slot) {
    uint16_t frame = frameIndex();
    Sprite& s = *slot.sprite;
    bool none = !s.ownsFrames && (input_.byte() & 1);
    FarPointer image = none ? FarPointer{} : lend(areaOf(s));
    if (!none && image.isNull()) return;
    Fields before(s);
    s.setFrameData(image, frame);
    FUZZ_CHECK(s.drawn == before.drawn && s.frames == before.frames);
    if (!s.ownsFrames && frame < s.frameCount) FUZZ_CHECK(s.frames[frame] == image);
  }

  void setCurrentFrame(Slot& slot) {
    uint16_t frame = frameIndex();
    Sprite& s = *slot.sprite;
    if (s.drawn && !readyToDraw(slot)) return;
    Fields before(s);
    onScreen(slot, [&] { s.setCurrentFrame(frame); });
    FUZZ_CHECK(s.x == before.x && s.y == before.y && s.prevX == before.prevX && s.prevY == before.prevY);
    FUZZ_CHECK(s.currentFrame == (frame < s.frameCount ? frame : before.currentFrame));
    FUZZ_CHECK(s.drawn == before.drawn);
  }

  void setClipRect(Slot& slot) {
    if (!slot.clipped) return;
    int16_t left = coordinate();
    int16_t top = coordinate();
    int16_t right = coordinate();
    int16_t bottom = coordinate();
    ClippedSprite& c = slot.asClipped();
    c.setClipRect(left, top, right, bottom);
    FUZZ_CHECK(c.clipLeft == std::max<int16_t>(left, 0) && c.clipTop == std::max<int16_t>(top, 0));
    FUZZ_CHECK(c.clipRight == (right <= 0 || right >= screenWidth ? screenWidth - 1 : right));
    FUZZ_CHECK(c.clipBottom == (bottom <= 0 || bottom >= screenHeight ? screenHeight - 1 : bottom));
  }

  void draw(Slot& slot) {
    Sprite& s = *slot.sprite;
    if (s.drawn) {
      Fields before(s);
      VideoWindow screen = pc::machine().vga.videoWindow;
      s.draw();
      FUZZ_CHECK(Fields(s) == before && pc::machine().vga.videoWindow == screen);
      return;
    }
    if (!readyToDraw(slot)) return;
    onScreen(slot, [&] { s.draw(); });
    FUZZ_CHECK(s.drawn == 1);
  }

  void erase(Slot& slot) {
    Sprite& s = *slot.sprite;
    onScreen(slot, [&] { s.erase(); });
    FUZZ_CHECK(s.drawn == 0);
  }

  // A draw that shows an image over a saved background, then its erase, leaves the
  // screen exactly as it was.
  void drawAndErase(Slot& slot) {
    Sprite& s = *slot.sprite;
    if (s.drawn || !slot.consistent || s.background.isNull() || !readyToDraw(slot)) return;
    if (!showsImage(slot)) return;
    VideoWindow before = pc::machine().vga.videoWindow;
    onScreen(slot, [&] { s.draw(); });
    onScreen(slot, [&] { s.erase(); });
    FUZZ_CHECK(pc::machine().vga.videoWindow == before);
  }

  void injectFault() {
    uint8_t choice = input_.byte();
    pc::Heap& heap = (choice & 1) ? pc::machine().farHeap : pc::machine().nearHeap;
    heap.failAllocation(choice >> 1 & 7);
  }

  void step() {
    uint8_t operation = input_.byte() % 17;
    Slot& target = slot();
    if (operation == 0) return construct(target);
    if (operation == 1) return injectFault();
    if (!target.sprite) return;
    switch (operation) {
      case 2: target.sprite.reset(); break;
      case 3: copy(slot(), target); break;
      case 4: assign(target, slot()); break;
      case 5: moveTo(target); break;
      case 6: moveBy(target); break;
      case 7: setPosition(target); break;
      case 8: resize(target); break;
      case 9: setFrameCount(target); break;
      case 10: setFrameData(target); break;
      case 11: setCurrentFrame(target); break;
      case 12: setClipRect(target); break;
      case 13: draw(target); break;
      case 14: erase(target); break;
      case 15: target.sprite->setTransparent(input_.byte() & 1); break;
      case 16: drawAndErase(target); break;
    }
  }

  void checkAll(uint16_t liveAtStart) const {
    int live = 0;
    for (const Slot& slot : slots_) {
      if (!slot.sprite) continue;
      ++live;
      const Sprite& s = *slot.sprite;
      FUZZ_CHECK(s.width >= 0 && s.width <= screenWidth && s.height >= 0 && s.height <= screenHeight);
      FUZZ_CHECK((s.frameCount == 0) == (s.frames == nullptr));
      FUZZ_CHECK(s.drawn <= 1 && s.valid <= 1);
      if (slot.consistent && (s.width == 0 || s.height == 0)) FUZZ_CHECK(s.background.isNull());
    }
    FUZZ_CHECK(Sprite::liveCount == uint16_t(liveAtStart + live));
  }

  FuzzInput& input_;
  std::vector<std::unique_ptr<uint8_t[]>> lent_;
  std::map<const uint8_t*, size_t> lentBytes_;
  std::array<Slot, slotCount> slots_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input(data, size);
  pc::resetMachine();
  SpriteSequence(input).run();
  return 0;
}
