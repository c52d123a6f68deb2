#pragma once
// A text that is built again and again in the same room, a statement text say: once the room has
// grown to the longest text, building one only writes its characters.
#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

namespace brisel {

class TextBuffer {
 public:
  void clear() { size_ = 0; }
  void push_back(char16_t c) { *Room(1) = c, ++size_; }
  void append(std::u16string_view text) {
    // Character by character: the pieces are a few characters long, too short for a call.
    char16_t* out = Room(text.size());
    for (const char16_t c : text) *out++ = c;
    size_ += text.size();
  }
  void assign(std::u16string_view text) { clear(), append(text); }
  TextBuffer& operator+=(std::u16string_view text) { return append(text), *this; }

  std::u16string_view View() const { return {room_.data(), size_}; }
  operator std::u16string_view() const { return View(); }

 private:
  // Where `n` more characters go.
  char16_t* Room(std::size_t n) {
    if (size_ + n > room_.size()) room_.resize(std::max(2 * room_.size(), size_ + n));
    return room_.data() + size_;
  }

  std::vector<char16_t> room_ = std::vector<char16_t>(256);
  std::size_t size_ = 0;
};

}  // namespace brisel
