#pragma once
// A short string of bit characters ('0', '1' and the placeholders 'a', 'b', 'c') kept inline, so
// that fields and patterns are built without allocating.
#include <array>
#include <cstdint>
#include <string_view>

namespace brisel {

class BitString {
 public:
  static constexpr std::size_t kCapacity = 128;
  constexpr BitString() {}
  constexpr BitString(std::string_view s) { Append(s); }

  constexpr void Push(char c) {
    if (size_ < kCapacity) data_[size_++] = c;
  }
  constexpr void Append(std::string_view s) {
    for (char c : s) Push(c);
  }
  constexpr void Append(const BitString& s) { Append(s.View()); }
  constexpr std::size_t Size() const { return size_; }
  constexpr bool Empty() const { return size_ == 0; }
  constexpr char operator[](std::size_t i) const { return data_[i]; }
  constexpr std::string_view View() const { return {data_.data(), size_}; }
  friend constexpr bool operator==(const BitString& a, const BitString& b) {
    return a.View() == b.View();
  }

 private:
  std::array<char, kCapacity> data_;  // only the first size_ characters are ever read
  std::size_t size_ = 0;
};

}  // namespace brisel
