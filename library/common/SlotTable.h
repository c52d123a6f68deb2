#pragma once
// A small table of slots found by the low bits of a number (a hash, a text's number): a pass keeps
// in it what it can work out again, so that the common case is one look. Each key has one slot,
// and a key whose slot another has taken is worked out anew. The table stays small, so that it
// costs less than the work it saves.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace brisel {

template <typename Slot>
class SlotTable {
 public:
  // One slot for every `per` of about `count` things, a power of two from `least` to `most`.
  SlotTable(std::size_t count, std::size_t per, std::size_t least, std::size_t most)
      : slots_(std::clamp<std::size_t>(std::bit_ceil(count / per), least, most)) {}

  Slot& operator[](std::uint64_t key) { return slots_[key & (slots_.size() - 1)]; }
  const Slot& operator[](std::uint64_t key) const { return slots_[key & (slots_.size() - 1)]; }

 private:
  std::vector<Slot> slots_;
};

}  // namespace brisel
