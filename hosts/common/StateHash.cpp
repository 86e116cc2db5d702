/*
 * Feeds parts of the machine's state byte by byte into a running 64-bit hash. Both hash functions
 * share the hasher and the DAC order; moving, adding or dropping a byte changes the result, so
 * hashes kept in scripts would stop matching.
 */
#include "hosts/common/StateHash.hpp"

namespace pc {

namespace {

class Fnv1a64 {
 public:
  // XOR first, then multiply, as FNV-1a has it; the unsigned product wraps modulo 2^64.
  void add(uint8_t byte) { hash_ = (hash_ ^ byte) * prime; }
  void add(const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) add(bytes[i]);
  }
  uint64_t value() const { return hash_; }

 private:
  static constexpr uint64_t prime = 0x100000001b3ull;
  uint64_t hash_ = 0xcbf29ce484222325ull;
};

// Added by component, not as struct memory, so padding could not enter the hash.
void addDac(Fnv1a64& hash, const DacTable& dac) {
  for (const DacEntry& entry : dac) {
    hash.add(entry.red);
    hash.add(entry.green);
    hash.add(entry.blue);
  }
}

}  // namespace

uint64_t stateHash(const Machine& machine) {
  const Vga& vga = machine.vga;
  Fnv1a64 hash;
  hash.add(vga.mode);
  hash.add(uint8_t(vga.cursorColumn));
  hash.add(uint8_t(vga.cursorRow));
  hash.add(vga.cursorVisible ? 1 : 0);
  hash.add(vga.videoWindow.data(), vga.videoWindow.size());
  addDac(hash, vga.dac.entries());
  for (int row = 0; row < TextScreen::rows; ++row) {
    for (int column = 0; column < TextScreen::columns; ++column) {
      const TextCell& cell = vga.textScreen.cell(column, row);
      hash.add(cell.character);
      hash.add(cell.attribute);
    }
  }
  return hash.value();
}

std::optional<uint64_t> lastPictureHash(const Machine& machine) {
  const Vga& vga = machine.vga;
  if (!vga.hasLastPicture) return std::nullopt;
  Fnv1a64 hash;
  hash.add(vga.lastPicture.pixels.data(), vga.lastPicture.pixels.size());
  addDac(hash, vga.lastPicture.dac);
  return hash.value();
}

std::string stateHashText(uint64_t hash) {
  static const char digits[] = "0123456789abcdef";
  std::string text(16, '0');
  // Fills from the right, lowest four bits first: 0x1f gives fourteen zeros, then 1f.
  for (int i = 15; i >= 0; --i, hash >>= 4) text[size_t(i)] = digits[hash & 0xF];
  return text;
}

}  // namespace pc
