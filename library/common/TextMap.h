#pragma once
// A map from texts to small values, for the lookups that every statement makes (labels, known
// encodings): open addressing in one array, so that a lookup is a hash and, mostly, one probe.
// The map keeps views: the texts must outlive it, or its next Clear.
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace brisel {

// Unaligned loads of 8 and 4 bytes.
inline std::uint64_t Load64(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}
inline std::uint32_t Load32(const char* p) {
  std::uint32_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// Most texts are a few bytes long, too short for a loop or a call: they are read in one or two
// loads, which may overlap.
inline std::uint64_t HashText(std::string_view text) {
  constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
  const char* bytes = text.data();
  std::size_t n = text.size();
  std::uint64_t h = n * kMultiplier;
  const auto mix = [&h](std::uint64_t word) {
    h = (h ^ word) * kMultiplier;
    h ^= h >> 29;
  };
  if (n >= 8) {
    for (; n > 8; n -= 8, bytes += 8) mix(Load64(bytes));
    mix(Load64(bytes + n - 8));  // the last 8 bytes, whatever came before
  } else if (n >= 4) {
    mix(Load32(bytes) | std::uint64_t{Load32(bytes + n - 4)} << 32);
  } else if (n > 0) {
    const auto byte = [bytes](std::size_t i) {
      return std::uint64_t{static_cast<unsigned char>(bytes[i])};
    };
    mix(byte(0) | byte(n / 2) << 8 | byte(n - 1) << 16);
  }
  return h ^ (h >> 32);
}

// Whether the `n` bytes at `a` and `b` are equal; short runs without a call.
inline bool SameBytes(const char* a, const char* b, std::size_t n) {
  if (n > 16) return std::memcmp(a, b, n) == 0;
  if (n >= 8) return ((Load64(a) ^ Load64(b)) | (Load64(a + n - 8) ^ Load64(b + n - 8))) == 0;
  if (n >= 4) return ((Load32(a) ^ Load32(b)) | (Load32(a + n - 4) ^ Load32(b + n - 4))) == 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// Equal texts, compared as bytes.
inline bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && SameBytes(a.data(), b.data(), a.size());
}

template <typename Value>
class TextMap {
  static_assert(std::is_trivially_copyable_v<Value>);

 public:
  // The value kept for `key`, or null.
  const Value* Find(std::string_view key) const {
    if (slots_.empty()) return nullptr;
    const std::uint64_t h = HashText(key);
    for (std::size_t i = h & mask_;; i = (i + 1) & mask_) {
      const Slot& slot = slots_[i];
      if (slot.key == nullptr) return nullptr;
      if (slot.Holds(h, key)) return &slot.value;
    }
  }
  bool Contains(std::string_view key) const { return Find(key) != nullptr; }

  // Keeps `value` for `key` unless the key is there already; returns the value kept for the key
  // and whether it was added. The address stays valid only until the next Insert.
  std::pair<Value*, bool> Insert(std::string_view key, Value value) {
    if (2 * (size_ + 1) > slots_.size()) Grow();
    const std::uint64_t h = HashText(key);
    for (std::size_t i = h & mask_;; i = (i + 1) & mask_) {
      Slot& slot = slots_[i];
      if (slot.key == nullptr) {
        // An empty key is kept as a text of its own, so that every used slot has a key.
        slot = {key.empty() ? kEmpty : key.data(), static_cast<std::uint32_t>(key.size()),
                static_cast<std::uint32_t>(h), value};
        ++size_;
        return {&slot.value, true};
      }
      if (slot.Holds(h, key)) return {&slot.value, false};
    }
  }

  std::size_t Size() const { return size_; }

  // Forgets every key; the room is kept for the next use.
  void Clear() {
    if (size_ == 0) return;
    for (Slot& slot : slots_) slot.key = nullptr;
    size_ = 0;
  }

 private:
  static constexpr const char* kEmpty = "";

  // Small, so that many fit a cache line: the key's characters, its length, and the low half of
  // its hash, which picks its slot (a table has fewer than 2^32). Keys are shorter than 4 GB.
  struct Slot {
    const char* key = nullptr;  // null for a free slot
    std::uint32_t size = 0;
    std::uint32_t hash = 0;
    Value value{};

    bool Holds(std::uint64_t h, std::string_view text) const {
      return hash == static_cast<std::uint32_t>(h) && size == text.size() &&
             SameBytes(key, text.data(), size);
    }
  };

  void Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 1024 : 2 * old.size(), Slot{});
    mask_ = slots_.size() - 1;
    for (const Slot& slot : old) {
      if (slot.key == nullptr) continue;
      std::size_t i = slot.hash & mask_;
      while (slots_[i].key != nullptr) i = (i + 1) & mask_;
      slots_[i] = slot;
    }
  }

  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
  std::size_t size_ = 0;
};

}  // namespace brisel
