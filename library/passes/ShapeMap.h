#pragma once
// The encodings of statement shapes: a shape is the number of a statement's mnemonic and those of
// its operands as they are sized (with placeholders for references). Equal shapes make equal
// sizing texts, so a shape seen before needs no text built, hashed and compared: its key is four
// numbers, compared in two words.
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace brisel {

// A mnemonic with at most three operands: no form takes more.
struct Shape {
  static constexpr std::size_t kOperands = 3;
  // The mnemonic's number first, then the operands'; a missing operand is the empty text's
  // number 0, which the count tells from an empty operand.
  std::array<std::uint32_t, kOperands + 1> ids{};
  std::uint32_t count = 0;  // of the operands

  // Compared as words: a call to memcmp would cost more than the comparison.
  friend bool operator==(const Shape& a, const Shape& b) {
    return ((a.Word(0) ^ b.Word(0)) | (a.Word(1) ^ b.Word(1)) | (a.count ^ b.count)) == 0;
  }
  std::uint64_t Word(std::size_t i) const {
    std::uint64_t word;
    std::memcpy(&word, ids.data() + 2 * i, sizeof word);
    return word;
  }
};

class ShapeMap {
 public:
  // The value kept for `shape`, or null.
  const std::uint32_t* Find(const Shape& shape) const {
    for (std::size_t i = Hash(shape) & mask_;; i = (i + 1) & mask_) {
      const Slot& slot = slots_[i];
      if (!slot.Used()) return nullptr;
      if (slot.shape == shape) return &slot.value;
    }
  }
  // Keeps `value` for `shape`, which Find did not find.
  void Add(const Shape& shape, std::uint32_t value) {
    if (2 * (size_ + 1) > slots_.size()) Grow();
    Place({shape, value});
    ++size_;
  }
  // Forgets every shape; the room is kept for the next use.
  void Clear() {
    if (size_ == 0) return;
    for (Slot& slot : slots_) slot.shape.count = kFree;
    size_ = 0;
  }

 private:
  // A free slot has a shape of no operand count (a shape has at most three operands): 24 bytes.
  static constexpr std::uint32_t kFree = ~std::uint32_t{0};
  struct Slot {
    Shape shape{{}, kFree};
    std::uint32_t value = 0;

    bool Used() const { return shape.count != kFree; }
  };

  static std::size_t Hash(const Shape& shape) {
    constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
    std::uint64_t h = (shape.Word(0) ^ shape.count) * kMultiplier;
    h = (h ^ (h >> 29) ^ shape.Word(1)) * kMultiplier;
    return static_cast<std::size_t>(h ^ (h >> 32));
  }
  void Place(const Slot& slot) {
    std::size_t i = Hash(slot.shape) & mask_;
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
