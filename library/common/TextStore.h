#pragma once
// Storage for the small pieces a compile keeps (statement texts, operand lists): taken from large
// blocks that never move, so that a piece stays where it is until the store is cleared. Clearing
// keeps the blocks for the next compile.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

namespace brisel {

// `n` fresh elements, their values undefined. A standard library without make_unique_for_overwrite
// (Emscripten's of 3.1) gives them zeroed.
template <typename T>
std::unique_ptr<T[]> FreshArray(std::size_t n) {
#if defined(__cpp_lib_smart_ptr_for_overwrite)
  return std::make_unique_for_overwrite<T[]>(n);
#else
  return std::make_unique<T[]>(n);
#endif
}
// One fresh object, default-initialised (zeroed first where make_unique_for_overwrite is missing).
template <typename T>
std::unique_ptr<T> FreshObject() {
#if defined(__cpp_lib_smart_ptr_for_overwrite)
  return std::make_unique_for_overwrite<T>();
#else
  return std::make_unique<T>();
#endif
}

template <typename T>
class BlockStore {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  // `n` fresh elements, their values undefined.
  std::span<T> Take(std::size_t n) {
    if (n == 0) return {};
    if (used_ + n > kBlockSize || next_ == 0) [[unlikely]]
      return TakeFresh(n);
    T* first = blocks_[next_ - 1].get() + used_;
    used_ += n;
    return {first, n};
  }

  void Clear() {
    large_.clear();
    next_ = 0;
    used_ = 0;
  }

 private:
  // Room from a block not used yet, or for an outsized piece a block of its own.
  [[gnu::noinline]] std::span<T> TakeFresh(std::size_t n) {
    if (n > kBlockSize) {
      large_.push_back(FreshArray<T>(n));
      return {large_.back().get(), n};
    }
    if (next_ == blocks_.size()) blocks_.push_back(FreshArray<T>(kBlockSize));
    ++next_;
    used_ = n;
    return {blocks_[next_ - 1].get(), n};
  }

  static constexpr std::size_t kBlockSize = (64 * 1024) / sizeof(T);
  std::vector<std::unique_ptr<T[]>> blocks_;
  std::vector<std::unique_ptr<T[]>> large_;
  std::size_t next_ = 0;  // blocks in use
  std::size_t used_ = 0;  // elements taken from the last block in use
};

// Texts kept for the statements of one compile.
class TextStore {
 public:
  std::string_view Keep(std::string_view text) {
    const std::span<char> room = store_.Take(text.size());
    std::copy(text.begin(), text.end(), room.begin());
    return {room.data(), room.size()};
  }
  void Clear() { store_.Clear(); }

 private:
  BlockStore<char> store_;
};

}  // namespace brisel
