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
  void push_back(char c) { *Room(1) = c, ++size_; }
  void append(std::string_view text) {
    // Character by character: the pieces are a few characters long, too short for a call.
    char* out = Room(text.size());
    for (const char c : text) *out++ = c;
    size_ += text.size();
  }
  void assign(std::string_view text) { clear(), append(text); }
  TextBuffer& operator+=(std::string_view text) { return append(text), *this; }

  std::string_view View() const { return {room_.data(), size_}; }
  operator std::string_view() const { return View(); }

 private:
  // Where `n` more characters go; the room grows rarely, and apart from the writing.
  char* Room(std::size_t n) {
    if (size_ + n > room_.size()) [[unlikely]]
      Grow(n);
    return room_.data() + size_;
  }
  [[gnu::noinline]] void Grow(std::size_t n) {
    room_.resize(std::max(2 * room_.size(), size_ + n));
  }

  std::vector<char> room_ = std::vector<char>(256);
  std::size_t size_ = 0;
};

}  // namespace brisel
