#pragma once
// The encodings of statement shapes: a shape is the number of a statement's mnemonic and those of
// its operands as they are sized (with placeholders for references). Equal shapes make equal
// sizing texts, so a shape seen before needs no text built, hashed and compared: its key is four
// numbers, compared in two words.
#include <array>
#include <cstdint>
#include <vector>

namespace brisel {

// A mnemonic with at most three operands: no form takes more. The numbers are kept two to a word
// and a shape is made whole from them, never written number by number: it is hashed and compared
// as words right after it is made, and a word read back from two narrower writes would wait for
// them to land.
class Shape {
 public:
  static constexpr std::size_t kOperands = 3;

  Shape() = default;
  // A missing operand is the empty text's number 0, which the count tells from an empty operand.
  static Shape Of(std::uint32_t mnemonic, const std::array<std::uint32_t, kOperands>& operands,
                  std::size_t count) {
    Shape shape;
    shape.words_ = {mnemonic | std::uint64_t{operands[0]} << 32,
                    operands[1] | std::uint64_t{operands[2]} << 32};
    shape.count_ = static_cast<std::uint32_t>(count);
    return shape;
  }

  std::uint32_t Mnemonic() const { return static_cast<std::uint32_t>(words_[0]); }
  std::uint32_t Operand(std::size_t k) const {
    const std::size_t i = k + 1;
    return static_cast<std::uint32_t>(words_[i / 2] >> (32 * (i % 2)));
  }

 private:
  friend class ShapeMap;

  std::array<std::uint64_t, 2> words_{};
  std::uint32_t count_ = 0;
};

class ShapeMap {
 public:
  // The value kept for `shape`, or null.
  const std::uint32_t* Find(const Shape& shape) const {
    for (std::size_t i = Hash(shape) & mask_;; i = (i + 1) & mask_) {
      const Slot& slot = slots_[i];
      if (!slot.Used()) return nullptr;
      if (slot.Holds(shape)) return &slot.value;
    }
  }
  // Keeps `value` for `shape`, which Find did not find.
  void Add(const Shape& shape, std::uint32_t value) {
    if (2 * (size_ + 1) > slots_.size()) Grow();
    Place({shape.words_, shape.count_, value});
    ++size_;
  }
  // Forgets every shape; the room is kept for the next use.
  void Clear() {
    if (size_ == 0) return;
    for (Slot& slot : slots_) slot.count = kFree;
    size_ = 0;
  }

 private:
  // A free slot has a shape of no operand count (a shape has at most three operands). The value
  // sits in the shape's padding: 24 bytes.
  static constexpr std::uint32_t kFree = ~std::uint32_t{0};
  struct Slot {
    std::array<std::uint64_t, 2> words{};
    std::uint32_t count = kFree;
    std::uint32_t value = 0;

    bool Used() const { return count != kFree; }
    bool Holds(const Shape& shape) const {
      return ((words[0] ^ shape.words_[0]) | (words[1] ^ shape.words_[1]) |
              (count ^ shape.count_)) == 0;
    }
  };
  static_assert(sizeof(Slot) == 24);

  static std::size_t Hash(const Shape& shape) { return Hash(shape.words_, shape.count_); }
  static std::size_t Hash(const std::array<std::uint64_t, 2>& words, std::uint32_t count) {
    constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
    std::uint64_t h = (words[0] ^ count) * kMultiplier;
    h = (h ^ (h >> 29) ^ words[1]) * kMultiplier;
    return static_cast<std::size_t>(h ^ (h >> 32));
  }
  void Place(const Slot& slot) {
    std::size_t i = Hash(slot.words, slot.count) & mask_;
    while (slots_[i].Used()) i = (i + 1) & mask_;
    slots_[i] = slot;
  }
  void Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(2 * old.size(), Slot{});
    mask_ = slots_.size() - 1;
    for (const Slot& slot : old) {
      if (slot.Used()) Place(slot);
    }
  }

  std::vector<Slot> slots_ = std::vector<Slot>(1024);
  std::size_t mask_ = 1023;
  std::size_t size_ = 0;
};

}  // namespace brisel
